#pragma once
// Where busway finds its content (scenes, the build's scene list, scenarios)
// when --content is not given: beside the executable, never through a path
// fixed at build time, so an installed or copied program finds its own.
#include <filesystem>
#include <optional>
#include <vector>

namespace bw {

struct ContentLookup {
    std::optional<std::filesystem::path> found;  // the first place that holds a content folder
    std::vector<std::filesystem::path> searched;  // every place looked at, in order
};

// The places a program at `executable` looks, in order: the installed layout
// (games/busway beside share/games/busway/content), then a content folder beside the
// executable (the build tree links the source tree's one there). A place
// counts when it holds build.json.
ContentLookup findContentFolder(const std::filesystem::path& executable);

// This process's executable (/proc/self/exe); empty when it cannot be read.
std::filesystem::path currentExecutable();

}  // namespace bw
