// Finding the content folder: beside the executable in a build, or the
// installed share folder.
#include "app/ContentFolder.h"

#include <system_error>

// The installed content relative to the installed program's folder, from the
// install directories chosen at configure time.
#ifndef BUSWAY_INSTALLED_CONTENT
#define BUSWAY_INSTALLED_CONTENT "../share/games/busway/content"
#endif

namespace bw {

namespace fs = std::filesystem;

ContentLookup findContentFolder(const fs::path& executable)
{
    ContentLookup lookup;
    if (executable.empty()) return lookup;
    const fs::path dir = executable.parent_path();
    for (const fs::path& place : {(dir / BUSWAY_INSTALLED_CONTENT).lexically_normal(), dir / "content"}) {
        lookup.searched.push_back(place);
        std::error_code ec;
        if (!lookup.found && fs::is_regular_file(place / "build.json", ec)) lookup.found = place;
    }
    return lookup;
}

fs::path currentExecutable()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path{} : exe;
}

}  // namespace bw
