#pragma once
// The content folder a benchmark plays: BUSWAY_BENCH_CONTENT when set (the
// comparison script points two builds at the same content), else the
// source tree's content/.
#include <cstdlib>
#include <filesystem>

namespace bw::bench {

inline std::filesystem::path contentDir()
{
    const char* chosen = std::getenv("BUSWAY_BENCH_CONTENT");
    if (chosen != nullptr && *chosen != '\0') return chosen;
    return std::filesystem::path(BUSWAY_SOURCE_DIR) / "content";
}

}  // namespace bw::bench
