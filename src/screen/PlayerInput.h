#pragma once
// A person's keys and clicks turned into what the game already reads, the
// same in a window and in a scenario, so a recorded play replays exactly:
//   - arrow keys or W A S D press the on-screen driving controls while they
//     are shown, and only then: up the accelerator, down the brake, left and
//     right the steer buttons (and the wheel, for the wheel scheme), space
//     the handbrake; a key held while the controls come up takes hold then;
//   - Escape presses the scene's way back (Pause, Back, Exit or No), when one is active;
//   - a click goes to the full-screen ad while one is up (its close button
//     closes it early), else presses the topmost active, interactable button
//     under it.
#include "platform/runtime/World.h"

#include <optional>
#include <set>
#include <string_view>

namespace bw {
class Button;
}

namespace bw::screen {

enum class GameKey { Accelerate, Brake, SteerLeft, SteerRight, Handbrake, Back };

// "up", "down", "left", "right", "space", "escape", and "w", "s", "a", "d".
std::optional<GameKey> parseGameKey(std::string_view name);
// The name a scenario writes: "up", "down", "left", "right", "space", "escape".
std::string_view gameKeyName(GameKey key);

class KeyboardDriver : public EngineSystem {
public:
    explicit KeyboardDriver(World& world) : world_(world) {}
    // The world's driver, added on first use.
    static KeyboardDriver& of(World& world);

    void keyDown(GameKey key);
    void keyUp(GameKey key);
    bool held(GameKey key) const { return held_.contains(key); }

    // Held keys keep the shown controls pressed into the next frame.
    void endOfFrame() override { apply(); }

private:
    void apply();
    void release(GameKey key);

    World& world_;
    std::set<GameKey> held_;
};

// The button Escape presses: the topmost active, interactable button named
// "Pause", "Back", "Exit" or "No" (the ways back out of a screen) on a screen
// of this size, or null.
Button* backButton(const World& world, double screenWidth, double screenHeight);

// What a click at a screen pixel did.
enum class ClickResult { Nothing, Pressed, AdClosed, AdIgnored };
ClickResult clickScreen(World& world, double screenWidth, double screenHeight, double x, double y);

}  // namespace bw::screen
