// Opening the SDL window and its GL context, onscreen or offscreen.
#include "render/GlWindow.h"
#include "render/Gl.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>

namespace bw::render {

namespace {

// Opens one SDL window with a GL context, shows finished frames and reads them back as RGBA
// pixels. The constructor first settles whether it is offscreen, and that choice steers the
// driver, the buffering, the window flags, present and toggleFullscreen. It either ends with a
// current context or throws after undoing what it had opened, and the destructor releases the
// context, the window and the video subsystem in that order.
std::string sdlError(const char* what)
{
    return fmt::format("{}: {}", what, SDL_GetError());
}

}  // namespace

// offscreen_ is declared before fullscreen_ in the class and so is set first; the second
// initialiser reads it to drop a fullscreen request that has no screen.
GlWindow::GlWindow(const screen::WindowOptions& options)
    : offscreen_(options.offscreen || !screen::displayAvailable()), fullscreen_(options.fullscreen && !offscreen_)
{
    if (options.width <= 0 || options.height <= 0)
        throw screen::RenderError(fmt::format("a window of {}x{} pixels cannot be made", options.width, options.height));
    SDL_SetHint(SDL_HINT_VIDEODRIVER, offscreen_ ? "offscreen" : "");
    // The game's own pointer handling reads the mouse; no synthetic touches.
    // In a browser a touch is the pointer (the left button), as on a phone.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#ifdef __EMSCRIPTEN__
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
#else
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw screen::RenderError(sdlError("cannot start SDL's video"));

    // SDL reads these attributes when it makes the window and the context, so they have to be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gl::kEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, gl::kMajorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gl::kMinorVersion);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, offscreen_ ? 0 : 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!offscreen_) flags |= SDL_WINDOW_RESIZABLE;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (window_ == nullptr) {
        // The message is taken before the clean-up, whose SDL calls may replace the error. A
        // destructor does not run when its constructor throws, so the steps are undone by hand.
        const std::string why = sdlError("cannot open the window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw screen::RenderError(why);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        const std::string why = sdlError(fmt::format("cannot make {}", gl::kContextName).c_str());
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw screen::RenderError(why);
    }
    SDL_GL_MakeCurrent(window_, context_);
}

GlWindow::~GlWindow()
{
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int GlWindow::width() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int GlWindow::height() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void GlWindow::toggleFullscreen()
{
    if (offscreen_) return;
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool GlWindow::setSwapInterval(int interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void GlWindow::present()
{
    // The offscreen context is asked for single-buffered, so there is no back buffer to swap and a
    // flush sends the commands off.
    if (offscreen_)
        glFlush();
    else
        SDL_GL_SwapWindow(window_);
}

void GlWindow::finish()
{
    glFinish();
}

screen::Pixels GlWindow::readPixels() const
{
    screen::Pixels p;
    p.width = width();
    p.height = height();
    p.rgba.resize(static_cast<std::size_t>(p.width) * p.height * 4);
    std::vector<std::uint8_t> bottomUp(p.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const std::size_t row = static_cast<std::size_t>(p.width) * 4;
    // GL hands back the bottom row first, while Pixels starts at the top: with a height of 3, y =
    // 0 copies row 2 and y = 2 copies row 0.
    for (int y = 0; y < p.height; ++y)
        std::copy_n(bottomUp.data() + row * (p.height - 1 - y), row, p.rgba.data() + row * y);
    return p;
}

}  // namespace bw::render
