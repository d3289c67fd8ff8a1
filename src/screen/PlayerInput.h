#pragma once
// A person's keys and clicks turned into what the game already reads, the
// same in a window and in a scenario, so a recorded play replays exactly:
//   - arrow keys or W A S D press the on-screen driving controls while they
//     are shown, and only then: up the accelerator, down the brake, left and
//     right the steer buttons (and the wheel, for the wheel scheme), space
//     the handbrake, C the camera button; a key held while the controls come
//     up takes hold then; a gamepad's sticks and triggers set the same
//     controls with analogue values;
//   - Escape presses the scene's way back (Pause, Back, Exit or No), when one is active;
//   - on the menus a focus moves between the shown buttons (arrows, Tab, a
//     gamepad's D-pad or stick) and Enter or the gamepad's A presses it;
//   - a click goes to the full-screen ad while one is up (its close button
//     closes it early), else presses the topmost active, interactable button
//     under it.
#include "platform/runtime/World.h"
#include "platform/ui/UiGeometry.h"

#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace bw {
class Button;
}

namespace bw::screen {

enum class GameKey { Accelerate, Brake, SteerLeft, SteerRight, Handbrake, Camera, Back };

// "up", "down", "left", "right", "space", "camera", "escape", and "w", "s", "a", "d", "c".
std::optional<GameKey> parseGameKey(std::string_view name);
// The name a scenario writes: "up", "down", "left", "right", "space", "camera", "escape".
std::string_view gameKeyName(GameKey key);
// What a player calls the action: "Accelerate", "Steer left", ...
std::string_view gameKeyAction(GameKey key);

// The on-screen driving controls are shown (keys and sticks drive).
bool drivingControlsShown(const World& world);

class KeyboardDriver : public EngineSystem {
public:
    explicit KeyboardDriver(World& world) : world_(world) {}
    // The world's driver, added on first use.
    static KeyboardDriver& of(World& world);

    void keyDown(GameKey key);
    void keyUp(GameKey key);
    bool held(GameKey key) const { return held_.contains(key); }
    // Lets go of every held key (the window lost the focus); the keys let go.
    std::vector<GameKey> releaseAll();

    // A gamepad's analogue controls: throttle and brake 0 to 1, steer -1
    // (full left) to 1. Zero lets go of that control, unless a key holds it.
    void setAxes(double throttle, double brake, double steer);

    // Held keys keep the shown controls pressed into the next frame.
    void endOfFrame() override { apply(); }

private:
    void apply();
    void release(GameKey key);

    World& world_;
    std::set<GameKey> held_;
    double throttle_ = 0, brake_ = 0, steer_ = 0;
};

// The focus a keyboard or gamepad moves between the shown buttons of a menu.
enum class FocusMove { Up, Down, Left, Right, Next, Previous };

class MenuFocus : public EngineSystem {
public:
    // The world's focus, added on first use.
    static MenuFocus& of(World& world);

    // Moves to the nearest shown button that way (the first one when none
    // has the focus yet); false when there is no button to move to.
    bool move(const World& world, double screenWidth, double screenHeight, FocusMove way);
    // Presses the focused button; false when none is shown.
    bool press(const World& world, double screenWidth, double screenHeight);
    // The focused button's rectangle, while it is shown and can be pressed.
    std::optional<UiRect> shown(const World& world, double screenWidth, double screenHeight) const;
    const GameObject* focused() const { return focused_; }
    void clear() { focused_ = nullptr; }

private:
    // Compared with the objects of a fresh layout only, never followed.
    const GameObject* focused_ = nullptr;
};

// The button Escape presses: the topmost active, interactable button named
// "Pause", "Back", "Exit" or "No" (the ways back out of a screen) on a screen
// of this size, or null.
Button* backButton(const World& world, double screenWidth, double screenHeight);
// The topmost active, interactable button of that name, or null.
Button* namedButton(const World& world, double screenWidth, double screenHeight, std::string_view name);

// What a click at a screen pixel did.
enum class ClickResult { Nothing, Pressed, AdClosed, AdIgnored };
ClickResult clickScreen(World& world, double screenWidth, double screenHeight, double x, double y);

}  // namespace bw::screen
