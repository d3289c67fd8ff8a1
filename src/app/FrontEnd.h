#pragma once
// What the game is drawn on: the window a person plays in, or an offscreen
// screen made only for screenshots. The program sees it through this
// interface alone. The drawing (SDL2, OpenGL, Dear ImGui) lives in the
// window module, which the program loads the first time a screen is made,
// so a headless run loads none of those libraries.
//
// Game logic always advances in fixed 1/60 s frames (GameSession::step), so
// a windowed play and its recording replayed headless go through the same
// frames with the same input between them.
#include "screen/Display.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace bw {

class GameSession;

struct FrontEndOptions {
    screen::WindowOptions window;
    // Draw each frame as it runs (a window a person watches). Off for an
    // offscreen screen made only to take screenshots.
    bool drawEveryFrame = true;
    std::optional<std::filesystem::path> record;  // write the play's input here as a scenario
    // The size or full screen came from the command line: they hold over the
    // player's saved window settings.
    bool windowGiven = false;
    bool fullscreenGiven = false;
};

class FrontEnd {
public:
    virtual ~FrontEnd();

    // After each frame of a scenario or an unattended run: draws it (when
    // drawing every frame) and keeps the window answering.
    virtual void frameDone() = 0;
    // A person plays until the window closes, the game quits or maxFrames
    // have run (0: no limit).
    virtual void play(long long maxFrames) = 0;
    // play, then ended. In a browser the page's animation frames drive the
    // play after the caller has returned, so everything the play uses must
    // outlive the call; ended runs once the play is over.
    virtual void playThen(long long maxFrames, std::function<void()> ended)
    {
        play(maxFrames);
        ended();
    }
    // Draws the current state and writes it as a PNG; throws std::runtime_error naming the file.
    virtual void screenshot(const std::filesystem::path& file) = 0;
    // Draws the current state and reads it back.
    virtual screen::Pixels capture() = 0;

    virtual int width() const = 0;
    virtual int height() const = 0;
    // Draws the current state without presenting it, and waits until the
    // GL has finished it (what a frame costs to draw).
    virtual void drawAndFinish() = 0;
};

// Makes the front end of a session. Throws screen::RenderError when the
// window cannot be made, and std::runtime_error when the recording cannot be
// written.
using FrontEndFactory = std::unique_ptr<FrontEnd> (*)(GameSession& session, const FrontEndOptions& options);

// The factory openFrontEnd uses from now on. A binary that links the window
// code itself (the render tests and benchmarks) sets it and needs no module.
void setFrontEndFactory(FrontEndFactory factory);

// A front end from the factory set, else from the window module, loaded on
// the first call. Throws screen::RenderError naming the module and the
// loader's reason when it cannot be loaded, as well as what the factory throws.
std::unique_ptr<FrontEnd> openFrontEnd(GameSession& session, const FrontEndOptions& options);

}  // namespace bw
