#pragma once
// The front end the window module makes: each frame drawn once, every event
// of the window handed to the game in order (mouse, keys by their place on
// the keyboard, gamepads, focus, size, a close), the frame loop paced to
// the frame-rate target whatever the buffer swap does, the window's own
// settings and controls panels, screenshots, and the play recorded as a
// scenario.
#include "app/FrontEnd.h"
#include "render/GlWindow.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

union SDL_Event;

namespace bw {

namespace render {
class FrameRenderer;
class Gamepads;
class WindowPanels;
struct WindowSettings;
}

// Writes a person's input as scenario lines, each after a wait up to the
// frame it came before.
class PlayRecorder {
public:
    // Throws std::runtime_error when the file cannot be written.
    PlayRecorder(const std::filesystem::path& file, int screenWidth, int screenHeight);
    void add(std::uint64_t frame, const std::string& line);
    // The wait up to the last frame played, so the replay ends where the play did.
    void finish(std::uint64_t frame);

private:
    void waitUntil(std::uint64_t frame);

    std::ofstream out_;
    std::filesystem::path file_;
    std::uint64_t frame_ = 0;
};

// How the loop has drawn so far (the developer overlay shows it).
struct PacingStats {
    std::uint64_t draws = 0;
    double swapMs = 0;   // the last buffer swap
    double sleptMs = 0;  // the last sleep to the next frame
};

class WindowFrontEnd final : public FrontEnd {
public:
    // Throws screen::RenderError when the window cannot be made, and
    // std::runtime_error when the recording cannot be written.
    WindowFrontEnd(GameSession& session, const FrontEndOptions& options);
    ~WindowFrontEnd() override;
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    void frameDone() override;
    void play(long long maxFrames) override;
#ifdef __EMSCRIPTEN__
    void playThen(long long maxFrames, std::function<void()> ended) override;
#endif
    void screenshot(const std::filesystem::path& file) override;
    screen::Pixels capture() override;
    int width() const override;
    int height() const override;
    void drawAndFinish() override;

    const PacingStats& pacing() const { return pacing_; }

private:
    struct PlayState;
    void startPlay(long long maxFrames);
    // One pass of a person's play: the window's events, the game frames due
    // and their drawing. False once the play is over.
    bool playPass();
    void draw();
    void present();
    // Takes every event waiting on the window into pending_; notes a close.
    void takeEvents();
    // Hands the pending events to the game, in order, up to one that would
    // undo within the frame what an earlier one did (a key's release after
    // its press, a button's release after its press): the game sees each
    // press for at least a frame.
    void handOutEvents();
    // One event to the game; scenario runs hand out only the window's own keys.
    void handle(const SDL_Event& e, bool person);
    // Keys and clicks the window keeps for itself: F1, F11, the panels.
    bool windowsOwn(const SDL_Event& e);
    void key(const SDL_Event& e);
    void releaseHeld();
    void applySettings();
    void record(const std::string& line);
    // Ticks of the session so far, frames held behind an ad included: what a replay's waits count.
    std::uint64_t ticks() const;
    void flushMove();

    GameSession& session_;
    FrontEndOptions options_;
    std::unique_ptr<render::GlWindow> window_;
    std::unique_ptr<render::FrameRenderer> renderer_;
    std::unique_ptr<render::Gamepads> gamepads_;
    std::unique_ptr<render::WindowSettings> settings_;
    std::unique_ptr<render::WindowPanels> panels_;
    std::optional<PlayRecorder> recorder_;
    std::unique_ptr<PlayState> play_;
    std::unique_ptr<std::deque<SDL_Event>> pending_;  // taken from the window, not yet handed to the game
    bool playing_ = false;
    bool closeRequested_ = false;
    bool overlay_ = false;
    bool focused_ = true;
    bool pressOnAd_ = false;
    bool pressOnGame_ = false;
    double pressX_ = 0, pressY_ = 0;
    std::optional<std::pair<double, double>> pendingMove_;
    double frameMs_ = 0, drawMs_ = 0;
    PacingStats pacing_;
    bool overriding_ = false;  // the player's quality holds over the game's
    int gameQuality_ = 0;      // the game's own choice, restored when the player goes back to it
};

// The window module's factory; binaries that link the window code set it
// with setFrontEndFactory.
std::unique_ptr<FrontEnd> makeWindowFrontEnd(GameSession& session, const FrontEndOptions& options);

}  // namespace bw
