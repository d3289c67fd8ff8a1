// The windowed front end: the SDL event loop, pacing, screenshots and the
// recorded play.
#include "render/WindowFrontEnd.h"

#include "app/GameSession.h"
#include "platform/input/Input.h"
#include "platform/runtime/Log.h"
#include "platform/services/Application.h"
#include "platform/services/Quality.h"
#include "render/FrameRenderer.h"
#include "screen/PlayerInput.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace bw {

namespace {

using WallTime = std::chrono::steady_clock;

// A press and release this close together (pixels) is a click, not a drag.
constexpr double kClickSlop = 8;
// At most this many game frames catch up after a slow drawn frame.
constexpr int kMaxCatchUp = 4;

std::optional<screen::GameKey> gameKey(SDL_Keycode key)
{
    switch (key) {
    case SDLK_UP: return screen::GameKey::Accelerate;
    case SDLK_DOWN: return screen::GameKey::Brake;
    case SDLK_LEFT: return screen::GameKey::SteerLeft;
    case SDLK_RIGHT: return screen::GameKey::SteerRight;
    case SDLK_SPACE: return screen::GameKey::Handbrake;
    case SDLK_ESCAPE: return screen::GameKey::Back;
    default: break;
    }
    const char* name = SDL_GetKeyName(key);
    std::string lower;
    for (const char* c = name; *c != '\0'; ++c) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    if (lower.size() == 1) return screen::parseGameKey(lower);
    return std::nullopt;
}

std::string pixels(double v)
{
    return fmt::format("{}", std::round(v * 100) / 100);
}

}  // namespace

PlayRecorder::PlayRecorder(const std::filesystem::path& file, int screenWidth, int screenHeight)
    : out_(file, std::ios::binary | std::ios::trunc), file_(file)
{
    if (!out_) throw std::runtime_error(fmt::format("--record: cannot write '{}'", file.string()));
    out_ << "# A play recorded in the window: replay it with busway --headless --script FILE.\n";
    out_ << fmt::format("screen {} {}\n", screenWidth, screenHeight);
}

void PlayRecorder::waitUntil(std::uint64_t frame)
{
    if (frame <= frame_) return;
    out_ << fmt::format("wait {}\n", static_cast<double>(frame - frame_) * GameSession::kFrameSeconds);
    frame_ = frame;
}

void PlayRecorder::add(std::uint64_t frame, const std::string& line)
{
    waitUntil(frame);
    out_ << line << '\n';
    out_.flush();
}

void PlayRecorder::finish(std::uint64_t frame)
{
    waitUntil(frame);
    out_.flush();
}

WindowFrontEnd::WindowFrontEnd(GameSession& session, const FrontEndOptions& options) : session_(session), options_(options)
{
    window_ = std::make_unique<render::GlWindow>(options.window);
    if (window_->offscreen() && !options.window.offscreen)
        Log::get().info("no display (DISPLAY and WAYLAND_DISPLAY are unset): the window is drawn offscreen");
    renderer_ = std::make_unique<render::FrameRenderer>(*window_);
    if (Input* in = session_.world().system<Input>()) in->setScreenSize(window_->width(), window_->height());
    if (options.record) recorder_.emplace(*options.record, window_->width(), window_->height());
}

WindowFrontEnd::~WindowFrontEnd()
{
    if (recorder_) recorder_->finish(ticks());
    renderer_.reset();
    window_.reset();
}

int WindowFrontEnd::width() const
{
    return window_->width();
}

int WindowFrontEnd::height() const
{
    return window_->height();
}

std::uint64_t WindowFrontEnd::ticks() const
{
    return session_.frames() + session_.world().heldTicks();
}

void WindowFrontEnd::record(const std::string& line)
{
    if (recorder_) recorder_->add(ticks(), line);
}

void WindowFrontEnd::draw()
{
    const auto start = WallTime::now();
    render::FrameStats stats{frameMs_, drawMs_, renderer_->meshesDrawn(), session_.scenes().activeScene()};
    renderer_->draw(session_.world(), &session_.store(), overlay_, stats);
    drawMs_ = std::chrono::duration<double, std::milli>(WallTime::now() - start).count();
}

void WindowFrontEnd::frameDone()
{
    if (!options_.drawEveryFrame) return;
    handleEvents(false);
    draw();
    window_->present();
}

void WindowFrontEnd::drawAndFinish()
{
    draw();
    window_->finish();
}

screen::Pixels WindowFrontEnd::capture()
{
    draw();
    return window_->readPixels();
}

void WindowFrontEnd::screenshot(const std::filesystem::path& file)
{
    render::writePng(file, capture());
}

void WindowFrontEnd::flushMove()
{
    if (!pendingMove_) return;
    const auto [x, y] = *pendingMove_;
    pendingMove_.reset();
    if (Input* in = session_.world().system<Input>()) {
        in->pointerMove(x, y);
        record(fmt::format("pointer move {} {}", pixels(x), pixels(y)));
    }
}

bool WindowFrontEnd::handleEvents(bool person)
{
    World& world = session_.world();
    Input* in = world.system<Input>();
    const double w = window_->width(), h = window_->height();
    // Window coordinates (top-left, y down, points) to screen pixels (bottom-left, y up).
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_->sdl(), &ww, &wh);
    const auto toScreen = [&](int x, int y) {
        return std::pair<double, double>{x * w / std::max(1, ww), h - y * h / std::max(1, wh)};
    };

    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e) != 0) {
        if (e.type == SDL_QUIT) open = false;
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && e.key.keysym.sym == SDLK_F1) {
            overlay_ = !overlay_;
            continue;
        }
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && e.key.keysym.sym == SDLK_F11) {
            window_->toggleFullscreen();
            continue;
        }
        if (renderer_->overlayEvent(e) || !person || in == nullptr) continue;

        switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                in->setScreenSize(window_->width(), window_->height());
                record(fmt::format("screen {} {}", window_->width(), window_->height()));
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && focused_) {
                focused_ = false;
                session_.setAppPaused(true);
                record("background");
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !focused_) {
                focused_ = true;
                session_.setAppPaused(false);
                record("foreground");
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat != 0) break;
            if (const auto key = gameKey(e.key.keysym.sym)) {
                const bool down = e.type == SDL_KEYDOWN;
                auto& driver = screen::KeyboardDriver::of(world);
                if (down) driver.keyDown(*key); else driver.keyUp(*key);
                record(fmt::format("key {} {}", down ? "down" : "up", screen::gameKeyName(*key)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (!pressOnAd_) pendingMove_ = toScreen(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.button != SDL_BUTTON_LEFT) break;
            const auto [x, y] = toScreen(e.button.x, e.button.y);
            pressX_ = x;
            pressY_ = y;
            pressOnAd_ = screen::AdsOverlay().fullScreen(world, w, h).has_value();
            if (pressOnAd_ || in->pointerHeld()) break;
            flushMove();
            in->pointerDown(x, y);
            record(fmt::format("pointer down {} {}", pixels(x), pixels(y)));
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT) break;
            const auto [x, y] = toScreen(e.button.x, e.button.y);
            if (!pressOnAd_ && in->pointerHeld()) {
                flushMove();
                in->pointerUp(x, y);
                record(fmt::format("pointer up {} {}", pixels(x), pixels(y)));
            }
            pressOnAd_ = false;
            if (std::hypot(x - pressX_, y - pressY_) <= kClickSlop) {
                screen::clickScreen(world, w, h, x, y);
                record(fmt::format("click {} {}", pixels(x), pixels(y)));
            }
            break;
        }
        default: break;
        }
    }
    return open;
}

void WindowFrontEnd::play(long long maxFrames)
{
    const bool paced = !window_->offscreen();
    int swapInterval = -1;
    auto last = WallTime::now();
    double behind = 0;  // wall seconds of game frames still to run
    long long frames = 0;
    while (!session_.quitRequested() && (maxFrames <= 0 || frames < maxFrames)) {
        const auto start = WallTime::now();
        if (!handleEvents(true)) break;
        const int vsync = session_.world().system<Quality>()->vSyncCount();
        if (paced && vsync != swapInterval) {
            window_->setSwapInterval(vsync);
            swapInterval = vsync;
        }
        behind = paced ? std::min(behind + std::chrono::duration<double>(start - last).count(),
                                  kMaxCatchUp * GameSession::kFrameSeconds)
                       : GameSession::kFrameSeconds;
        last = start;
        for (int i = 0; behind >= GameSession::kFrameSeconds - 1e-9 && i < kMaxCatchUp; ++i) {
            flushMove();
            session_.step();
            behind -= GameSession::kFrameSeconds;
            if (++frames == maxFrames || session_.quitRequested()) break;
        }
        draw();
        window_->present();
        frameMs_ = std::chrono::duration<double, std::milli>(WallTime::now() - start).count();
        if (paced && vsync == 0) {
            const int fps = session_.world().system<Application>()->targetFrameRate();
            const auto due = start + std::chrono::duration<double>(1.0 / (fps > 0 ? fps : 60));
            std::this_thread::sleep_until(due);
        }
    }
}

std::unique_ptr<FrontEnd> makeWindowFrontEnd(GameSession& session, const FrontEndOptions& options)
{
    return std::make_unique<WindowFrontEnd>(session, options);
}

}  // namespace bw
