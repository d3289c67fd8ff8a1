/*
 * Runs the whole program as a function call, with its two output streams caught in strings and its
 * exit code returned beside them. The file helpers work in binary, so text is compared byte for
 * byte.
 */
#pragma once
// Helpers for the program's tests: scratch folders and running busway in-process.
#include "support/TempDir.h"
#include "app/App.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bw::test {

namespace fs = std::filesystem;


inline void writeText(const fs::path& file, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the text can be read straight
    // away.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

inline std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A final newline adds no empty line: "a\n" gives one entry, and empty text gives none.
inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

// Defaults that never touch the real home folder or the game's content.
inline LaunchDefaults testDefaults(const fs::path& saveDir)
{
    return {saveDir, 2048, fs::path(BUSWAY_SOURCE_DIR) / "tests/app/fixtures"};
}

inline RunResult runBuswayWith(const std::vector<std::string>& args, const LaunchDefaults& defaults)
{
    std::ostringstream out, err;
    RunResult r;
    r.code = runBusway(args, defaults, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace bw::test
