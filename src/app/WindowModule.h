#pragma once
// The window module (busway-window.so): where the program finds it, relative
// to itself as it finds its content and never through the working folder or
// the environment, and loading it.
#include "app/FrontEnd.h"

#include <filesystem>
#include <vector>

// The module's one entry point, looked up by name once it is loaded: the
// factory of the module's front end.
extern "C" bw::FrontEndFactory busway_window_factory();

namespace bw {

inline constexpr const char* kWindowEntryName = "busway_window_factory";

// The places a program at `executable` looks, in order: the installed layout
// (games/busway beside lib/games/busway/busway-window.so), then beside the executable
// (the build tree builds it there). Empty when the executable is unknown.
std::vector<std::filesystem::path> windowModulePlaces(const std::filesystem::path& executable);

// Loads the module from the first place that holds it, resolving all of its
// symbols at once, and returns its factory. Throws screen::RenderError with
// the loader's reasons, which name the file (every place when none holds it).
// A loaded module stays for the process's life.
FrontEndFactory loadWindowModule(const std::vector<std::filesystem::path>& places);

}  // namespace bw
