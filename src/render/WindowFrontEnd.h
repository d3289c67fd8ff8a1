#pragma once
// The front end the window module makes: each frame drawn, a person's mouse,
// keys and focus turned into the game's input, the frame loop paced by the
// quality settings, screenshots, and the play recorded as a scenario.
#include "app/FrontEnd.h"
#include "render/GlWindow.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace bw {

namespace render {
class FrameRenderer;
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
    void screenshot(const std::filesystem::path& file) override;
    screen::Pixels capture() override;
    int width() const override;
    int height() const override;
    void drawAndFinish() override;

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

// The window module's factory; binaries that link the window code set it
// with setFrontEndFactory.
std::unique_ptr<FrontEnd> makeWindowFrontEnd(GameSession& session, const FrontEndOptions& options);

}  // namespace bw
