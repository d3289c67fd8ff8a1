#pragma once
// The game in a window: each frame drawn, a person's mouse, keys and focus
// turned into the game's input, the frame loop paced by the quality settings,
// screenshots, and the play recorded as a scenario.
//
// Game logic always advances in fixed 1/60 s frames (GameSession::step), so
// a windowed play and its recording replayed headless go through the same
// frames with the same input between them.
#include "render/GlWindow.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace bw {

class GameSession;

namespace render {
class FrameRenderer;
}

struct FrontEndOptions {
    render::WindowOptions window;
    // Draw each frame as it runs (a window a person watches). Off for an
    // offscreen screen made only to take screenshots.
    bool drawEveryFrame = true;
    std::optional<std::filesystem::path> record;  // write the play's input here as a scenario
};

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

class FrontEnd {
public:
    // Throws render::RenderError when the window cannot be made, and
    // std::runtime_error when the recording cannot be written.
    FrontEnd(GameSession& session, const FrontEndOptions& options);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // After each frame of a scenario or an unattended run: draws it (when
    // drawing every frame) and keeps the window answering.
    void frameDone();
    // A person plays until the window closes, the game quits or maxFrames
    // have run (0: no limit).
    void play(long long maxFrames);
    // Draws the current state and writes it as a PNG; throws std::runtime_error naming the file.
    void screenshot(const std::filesystem::path& file);
    // Draws the current state and reads it back.
    render::Pixels capture();

    int width() const;
    int height() const;
    // Draws the current state without presenting it, and waits until the
    // GL has finished it (what a frame costs to draw).
    void drawAndFinish();

private:
    void draw();
    // Handles the window's waiting events; false when it was closed.
    bool handleEvents(bool person);
    void record(const std::string& line);
    // Ticks of the session so far, frames held behind an ad included: what a replay's waits count.
    std::uint64_t ticks() const;
    void flushMove();

    GameSession& session_;
    FrontEndOptions options_;
    std::unique_ptr<render::GlWindow> window_;
    std::unique_ptr<render::FrameRenderer> renderer_;
    std::optional<PlayRecorder> recorder_;
    bool overlay_ = false;
    bool focused_ = true;
    bool pressOnAd_ = false;
    double pressX_ = 0, pressY_ = 0;
    std::optional<std::pair<double, double>> pendingMove_;
    double frameMs_ = 0, drawMs_ = 0;
};

}  // namespace bw
