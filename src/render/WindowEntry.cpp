// The window module's entry point, which the program looks up by name after
// loading the module.
#include "render/WindowFrontEnd.h"
#include "app/WindowModule.h"

extern "C" bw::FrontEndFactory busway_window_factory()
{
    return &bw::makeWindowFrontEnd;
}
