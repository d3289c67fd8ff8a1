#pragma once
// The window the game is drawn in: SDL2 with an OpenGL 3.3 core context.
// Without a display (no DISPLAY or WAYLAND_DISPLAY), or when asked for an
// offscreen one, SDL's offscreen driver gives the same context on an EGL
// pbuffer of the window's size, so screenshots and tests need no X server.
#include "screen/Display.h"

struct SDL_Window;

namespace bw::render {

class GlWindow {
public:
    // Throws screen::RenderError when SDL, the window or the context cannot be made.
    explicit GlWindow(const screen::WindowOptions& options);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    void* glContext() const { return context_; }
    bool offscreen() const { return offscreen_; }
    // The drawable size in pixels.
    int width() const;
    int height() const;

    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    // Frames waited per vertical blank (0 off); false when the driver refuses.
    bool setSwapInterval(int interval);
    void present();
    // Waits until every GL command so far has run.
    void finish();
    // What the last frame drew, read back from the framebuffer.
    screen::Pixels readPixels() const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    bool fullscreen_ = false;
};

}  // namespace bw::render
