// The windowed front end: the window's events handed to the game, the
// paced frame loop, screenshots and the recorded play.
#include "render/WindowFrontEnd.h"

#include "app/GameSession.h"
#include "platform/input/Input.h"
#include "platform/runtime/Log.h"
#include "platform/services/Application.h"
#include "platform/services/Quality.h"
#include "render/FrameRenderer.h"
#include "render/Gamepad.h"
#include "render/WindowPanels.h"
#include "render/WindowSettings.h"
#include "screen/PlayerInput.h"

#include <SDL.h>
#include <fmt/format.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <chrono>
#include <cmath>
#include <set>
#include <stdexcept>
#include <thread>

namespace bw {

namespace {

using WallTime = std::chrono::steady_clock;
using screen::GameKey;

// A press and release this close together (pixels) is a click, not a drag.
constexpr double kClickSlop = 8;
// At most this many game frames catch up after a slow drawn frame; past
// that the game runs slower than real time rather than spiralling.
constexpr long long kMaxCatchUp = 4;

#ifdef __EMSCRIPTEN__
constexpr bool kBrowser = true;
#else
constexpr bool kBrowser = false;
#endif

std::string pixels(double v)
{
    return fmt::format("{}", std::round(v * 100) / 100);
}

double millisecondsSince(WallTime::time_point t)
{
    return std::chrono::duration<double, std::milli>(WallTime::now() - t).count();
}

bool isMouseButton(const SDL_Event& e)
{
    return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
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

// A person's play in progress. Game frames are due at origin + n frames;
// each pass runs those due since the last, so the game keeps to real time
// whatever the swap does.
struct WindowFrontEnd::PlayState {
    long long maxFrames = 0;
    bool paced = false;
    int swapInterval = -1;
    WallTime::time_point origin = WallTime::now();
    WallTime::time_point wake = origin;  // when the next pass is due
    long long clockFrames = 0;
    long long frames = 0;
    std::function<void()> ended;  // in a browser, what runs once the play stops
};

WindowFrontEnd::WindowFrontEnd(GameSession& session, const FrontEndOptions& options)
    : session_(session),
      options_(options),
      settings_(std::make_unique<render::WindowSettings>(render::WindowSettings::load(session.store()))),
      pending_(std::make_unique<std::deque<SDL_Event>>())
{
    screen::WindowOptions window = options.window;
    if (options.drawEveryFrame && !options.window.offscreen) {
        // The player's own choices, unless the command line makes others.
        if (settings_->size && !options.windowGiven) std::tie(window.width, window.height) = *settings_->size;
        if (!options.fullscreenGiven) window.fullscreen = settings_->fullscreen;
    }
    window_ = std::make_unique<render::GlWindow>(window);
    renderer_ = std::make_unique<render::FrameRenderer>(*window_);
    renderer_->setAntiAliasing(settings_->antiAliasing);
    if (!window_->offscreen()) {
        gamepads_ = std::make_unique<render::Gamepads>(
            [this](GameKey k, bool down) {
                SDL_Event e{};
                e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
                e.key.keysym.scancode = k == GameKey::Back ? SDL_SCANCODE_ESCAPE : settings_->keys.bound(k);
                key(e);
            },
            [this] {
                SDL_Event e{};
                e.type = SDL_KEYDOWN;
                e.key.keysym.scancode = SDL_SCANCODE_RETURN;
                key(e);
            });
    }
    panels_ = std::make_unique<render::WindowPanels>(*settings_, session_.store(), *window_);
    if (Input* in = session_.world().system<Input>()) in->setScreenSize(window_->width(), window_->height());
    if (options.record) recorder_.emplace(*options.record, window_->width(), window_->height());
}

WindowFrontEnd::~WindowFrontEnd()
{
    if (recorder_) recorder_->finish(ticks());
    panels_.reset();
    gamepads_.reset();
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
    World& world = session_.world();
    const bool person = playing_;
    renderer_->draw(world, &session_.store(), overlay_, stats,
                    [&](int w, int h) { return person && panels_->draw(world, w, h); });
    drawMs_ = millisecondsSince(start);
}

void WindowFrontEnd::present()
{
    // The swap may wait for the display or return at once (Xvfb, many
    // compositors): measured, so the loop sleeps only the rest of the frame.
    const auto start = WallTime::now();
    window_->present();
    pacing_.swapMs = millisecondsSince(start);
    ++pacing_.draws;
}

void WindowFrontEnd::frameDone()
{
    // A person's play draws once per frame in play(); this is a scenario's frame.
    if (playing_ || !options_.drawEveryFrame) return;
    takeEvents();
    while (!pending_->empty()) {
        handle(pending_->front(), false);
        pending_->pop_front();
    }
    if (closeRequested_) session_.world().system<Application>()->quit();
    draw();
    present();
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

void WindowFrontEnd::takeEvents()
{
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
            closeRequested_ = true;
        pending_->push_back(e);
    }
}

void WindowFrontEnd::handOutEvents()
{
    std::set<int> keysDown;
    std::set<int> buttonsDown;
    while (!pending_->empty()) {
        const SDL_Event e = pending_->front();
        if (e.type == SDL_KEYUP && keysDown.contains(e.key.keysym.scancode)) break;
        if (e.type == SDL_MOUSEBUTTONUP && buttonsDown.contains(e.button.button)) break;
        if (e.type == SDL_KEYDOWN) keysDown.insert(e.key.keysym.scancode);
        if (e.type == SDL_MOUSEBUTTONDOWN) buttonsDown.insert(e.button.button);
        pending_->pop_front();
        handle(e, true);
    }
}

bool WindowFrontEnd::windowsOwn(const SDL_Event& e)
{
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && e.key.keysym.scancode == SDL_SCANCODE_F1) {
        overlay_ = !overlay_;
        return true;
    }
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && e.key.keysym.scancode == SDL_SCANCODE_F11) {
        window_->toggleFullscreen();
        panels_->fullscreenChanged(window_->fullscreen());
        return true;
    }
    if (!playing_) return renderer_->overlayEvent(e);
    if (panels_->takeKey(e)) return true;
    // An open panel takes the pointer and the keys; Escape closes it.
    if (panels_->open() && e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
        panels_->close();
        return true;
    }
    if (renderer_->overlayEvent(e)) return true;
    const bool input = isMouseButton(e) || e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEWHEEL ||
                       e.type == SDL_KEYDOWN || e.type == SDL_KEYUP;
    return panels_->open() && input;
}

void WindowFrontEnd::key(const SDL_Event& e)
{
    World& world = session_.world();
    const bool down = e.type == SDL_KEYDOWN;
    const SDL_Scancode code = e.key.keysym.scancode;
    const double w = window_->width(), h = window_->height();
    // The menus' focus: the arrows while nothing drives, Tab, Enter.
    if (down && !screen::drivingControlsShown(world)) {
        auto& focus = screen::MenuFocus::of(world);
        std::optional<screen::FocusMove> way;
        switch (code) {
        case SDL_SCANCODE_UP: way = screen::FocusMove::Up; break;
        case SDL_SCANCODE_DOWN: way = screen::FocusMove::Down; break;
        case SDL_SCANCODE_LEFT: way = screen::FocusMove::Left; break;
        case SDL_SCANCODE_RIGHT: way = screen::FocusMove::Right; break;
        case SDL_SCANCODE_TAB:
            way = (e.key.keysym.mod & KMOD_SHIFT) != 0 ? screen::FocusMove::Previous : screen::FocusMove::Next;
            break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            // Pressed as a click on its centre, so the recorded play replays it.
            if (const auto r = focus.shown(world, w, h)) {
                const double x = r->x + r->width / 2, y = r->y + r->height / 2;
                screen::clickScreen(world, w, h, x, y);
                record(fmt::format("click {} {}", pixels(x), pixels(y)));
            }
            return;
        default: break;
        }
        if (way) focus.move(world, w, h, *way);
    }
    const auto game = settings_->keys.keyOf(code);
    if (!game) return;
    auto& driver = screen::KeyboardDriver::of(world);
    if (down) {
        driver.keyDown(*game);
    } else {
        // Only a key that went down comes up; Escape and C press a button and hold nothing.
        const bool momentary = *game == GameKey::Back || *game == GameKey::Camera;
        if (!driver.held(*game) && !momentary) return;
        driver.keyUp(*game);
    }
    record(fmt::format("key {} {}", down ? "down" : "up", screen::gameKeyName(*game)));
}

void WindowFrontEnd::releaseHeld()
{
    World& world = session_.world();
    for (const GameKey k : screen::KeyboardDriver::of(world).releaseAll())
        record(fmt::format("key up {}", screen::gameKeyName(k)));
    Input* in = world.system<Input>();
    if (in != nullptr && in->pointerHeld() && !pressOnAd_) {
        const auto [x, y] = pendingMove_.value_or(std::pair{pressX_, pressY_});
        flushMove();
        in->pointerUp(x, y);
        record(fmt::format("pointer up {} {}", pixels(x), pixels(y)));
    }
    pressOnAd_ = false;
    pressOnGame_ = false;
}

void WindowFrontEnd::handle(const SDL_Event& e, bool person)
{
    if (windowsOwn(e) || !person) return;
    World& world = session_.world();
    Input* in = world.system<Input>();
    const double w = window_->width(), h = window_->height();
    if (gamepads_ && gamepads_->handle(e, world, w, h)) return;
    if (in == nullptr) return;
    // Window coordinates (top-left, y down, points) to screen pixels (bottom-left, y up).
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_->sdl(), &ww, &wh);
    const auto toScreen = [&](int x, int y) {
        return std::pair<double, double>{x * w / std::max(1, ww), h - y * h / std::max(1, wh)};
    };

    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            in->setScreenSize(window_->width(), window_->height());
            record(fmt::format("screen {} {}", window_->width(), window_->height()));
            panels_->sizeChanged(window_->width(), window_->height());
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && focused_) {
            // What the player held lets go: its release goes to another window.
            releaseHeld();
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
        if (e.key.repeat == 0) key(e);
        break;
    case SDL_MOUSEMOTION:
        if (!pressOnAd_) pendingMove_ = toScreen(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN: {
        if (e.button.button != SDL_BUTTON_LEFT) break;
        const auto [x, y] = toScreen(e.button.x, e.button.y);
        pressX_ = x;
        pressY_ = y;
        pressOnGame_ = true;
        pressOnAd_ = screen::AdsOverlay().fullScreen(world, w, h).has_value();
        if (pressOnAd_ || in->pointerHeld()) break;
        pendingMove_.reset();
        in->pointerDown(x, y);
        record(fmt::format("pointer down {} {}", pixels(x), pixels(y)));
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT || !pressOnGame_) break;
        pressOnGame_ = false;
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

void WindowFrontEnd::applySettings()
{
    renderer_->setAntiAliasing(settings_->antiAliasing);
    Quality* q = session_.world().system<Quality>();
    if (q == nullptr) return;
    // The player's quality holds over the game's own choice from the device's memory.
    if (settings_->quality >= 0) {
        if (!overriding_) gameQuality_ = q->qualityLevel();
        overriding_ = true;
        if (q->qualityLevel() != settings_->quality) q->setQualityLevel(settings_->quality);
    } else if (overriding_) {
        overriding_ = false;
        q->setQualityLevel(gameQuality_);
    }
}

void WindowFrontEnd::startPlay(long long maxFrames)
{
    playing_ = true;
    play_ = std::make_unique<PlayState>();
    play_->maxFrames = maxFrames;
    play_->paced = !window_->offscreen();
    // Animation frames come a frame apart, give or take: half a frame off
    // their rhythm, each finds one game frame due, never none or two.
    if (kBrowser) play_->origin -= std::chrono::duration_cast<WallTime::duration>(
                      std::chrono::duration<double>(GameSession::kFrameSeconds / 2));
}

bool WindowFrontEnd::playPass()
{
    PlayState& p = *play_;
    const double frame = GameSession::kFrameSeconds;
    if (session_.quitRequested() || (p.maxFrames > 0 && p.frames >= p.maxFrames)) return false;
    const auto start = WallTime::now();
    takeEvents();
    if (closeRequested_) return false;
    // In a browser the page's animation frames pace the loop, whatever the setting.
    const int vsync = session_.world().system<Quality>()->vSyncCount();
    if (p.paced && !kBrowser && vsync != p.swapInterval) {
        window_->setSwapInterval(vsync);
        p.swapInterval = vsync;
    }
    long long steps = 1;
    if (p.paced) {
        const double elapsed = std::chrono::duration<double>(start - p.origin).count();
        const long long due = static_cast<long long>(std::floor(elapsed / frame + 1e-6)) + 1;
        steps = due - p.clockFrames;
        if (steps > kMaxCatchUp) {
            p.clockFrames = due - kMaxCatchUp;
            steps = kMaxCatchUp;
        }
    }
    long long ran = 0;
    for (; ran < steps; ++ran) {
        handOutEvents();
        flushMove();
        session_.step();
        applySettings();
        ++p.clockFrames;
        if (++p.frames == p.maxFrames || session_.quitRequested()) {
            ++ran;
            break;
        }
    }
    // Never a drawing without a game frame to show.
    if (ran > 0) {
        draw();
        present();
    }
    frameMs_ = millisecondsSince(start);
    if (p.paced) {
        const int fps = session_.world().system<Application>()->targetFrameRate();
        // A target under 60 draws every second (third...) game frame.
        const long long perDraw = fps > 0 && fps < 60 ? std::max(1L, std::lround(60.0 / fps)) : 1;
        p.wake = p.origin + std::chrono::duration_cast<WallTime::duration>(
                                std::chrono::duration<double>((p.clockFrames + perDraw - 1) * frame));
        const auto now = WallTime::now();
        pacing_.sleptMs = p.wake > now ? std::chrono::duration<double, std::milli>(p.wake - now).count() : 0;
    }
    return true;
}

void WindowFrontEnd::play(long long maxFrames)
{
    startPlay(maxFrames);
    while (playPass())
        if (play_->paced) std::this_thread::sleep_until(play_->wake);
    playing_ = false;
    play_.reset();
}

#ifdef __EMSCRIPTEN__
// The browser calls each pass from its animation frames once the start
// function has returned; the pass due later than this animation frame waits.
void WindowFrontEnd::playThen(long long maxFrames, std::function<void()> ended)
{
    startPlay(maxFrames);
    play_->ended = std::move(ended);
    emscripten_set_main_loop_arg(
        [](void* self) {
            auto& front = *static_cast<WindowFrontEnd*>(self);
            if (front.play_->paced && WallTime::now() < front.play_->wake) return;
            try {
                if (front.playPass()) return;
            } catch (const std::exception& e) {
                // Nothing above the page's frame to catch it: the play ends here, its saves kept.
                log().errorf("busway: {}", e.what());
            }
            emscripten_cancel_main_loop();
            front.playing_ = false;
            const std::function<void()> ended = std::move(front.play_->ended);
            front.play_.reset();
            if (ended) ended();  // may end the session and this front end with it
        },
        this, 0, 0);
}
#endif

std::unique_ptr<FrontEnd> makeWindowFrontEnd(GameSession& session, const FrontEndOptions& options)
{
    return std::make_unique<WindowFrontEnd>(session, options);
}

}  // namespace bw
