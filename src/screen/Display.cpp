// Whether a display server is there, read from the environment.
#include "screen/Display.h"

#include <cstdlib>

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
    return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY");
}

}  // namespace bw::screen
