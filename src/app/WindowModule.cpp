// Finding the window module beside the program or in the installed library
// folder, and loading it with dlopen. The web build loads no modules: its
// window is linked into the program, or it has none.
#include "app/WindowModule.h"

#include <fmt/format.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <string>
#include <system_error>

// The module's file name, and its place relative to the installed program's
// folder, from the install directories chosen at configure time.
#ifndef BUSWAY_WINDOW_MODULE
#define BUSWAY_WINDOW_MODULE "busway-window.so"
#endif
#ifndef BUSWAY_INSTALLED_WINDOW_MODULE
#define BUSWAY_INSTALLED_WINDOW_MODULE "../lib/games/busway/" BUSWAY_WINDOW_MODULE
#endif

namespace bw {

namespace fs = std::filesystem;

#ifndef __EMSCRIPTEN__
namespace {

// The loader's last error, with the file in front when it does not name it.
std::string loaderError(const fs::path& file)
{
    const char* text = ::dlerror();
    const std::string why = text != nullptr ? text : "unknown error";
    return why.find(file.string()) == std::string::npos ? fmt::format("{}: {}", file.string(), why) : why;
}

}  // namespace
#endif

std::vector<fs::path> windowModulePlaces(const fs::path& executable)
{
    if (executable.empty()) return {};
    const fs::path dir = executable.parent_path();
    return {(dir / BUSWAY_INSTALLED_WINDOW_MODULE).lexically_normal(), dir / BUSWAY_WINDOW_MODULE};
}

#ifdef __EMSCRIPTEN__
FrontEndFactory loadWindowModule(const std::vector<fs::path>&)
{
#ifdef BUSWAY_WINDOW_LINKED
    return busway_window_factory();
#else
    throw screen::RenderError("this web build has no window: it runs headless only (--headless)");
#endif
}
#else
FrontEndFactory loadWindowModule(const std::vector<fs::path>& places)
{
    if (places.empty())
        throw screen::RenderError("cannot load the window module: the program's own file is unknown (/proc/self/exe)");
    std::string missing;
    for (const fs::path& file : places) {
        void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const std::string why = loaderError(file);
            std::error_code ec;
            // A module that is there but does not load is the error; an absent one is looked for further.
            if (fs::exists(file, ec)) throw screen::RenderError("cannot load the window module: " + why);
            missing += (missing.empty() ? "" : "; ") + why;
            continue;
        }
        const auto entry = reinterpret_cast<decltype(&busway_window_factory)>(::dlsym(module, kWindowEntryName));
        if (entry == nullptr) {
            const std::string why = loaderError(file);
            ::dlclose(module);
            throw screen::RenderError("cannot load the window module: " + why);
        }
        return entry();
    }
    throw screen::RenderError("cannot load the window module: " + missing);
}
#endif

}  // namespace bw
