// Whether a display server is there, read from the environment; in the web
// build, whether a page (not node) runs the program.
#include "screen/Display.h"

#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace bw::screen {

namespace {

bool envSet(const char* name)
{
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

}  // namespace

bool displayAvailable()
{
#ifdef __EMSCRIPTEN__
    return EM_ASM_INT({ return typeof document !== "undefined"; }) != 0;
#endif
    return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY");
}

}  // namespace bw::screen
