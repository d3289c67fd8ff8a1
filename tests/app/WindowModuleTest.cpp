// The program draws through its window module, loaded when a screen is
// first made; without a module that loads it says which files it tried and
// why, and exits as for any window that cannot be opened.
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bw::test {
namespace {

// The game's own scenes: the built program knows no test script.
const fs::path kFixtures = fs::path(BUSWAY_SOURCE_DIR) / "content";

// Runs a program with its output in files of the scratch folder.
RunResult runProgram(const fs::path& exe, std::vector<std::string> args, const fs::path& scratch)
{
    const fs::path out = scratch / "out.txt", err = scratch / "err.txt";
    args.insert(args.begin(), exe.string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    RunResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readText(out);
    r.err = readText(err);
    return r;
}

TEST(WindowModule, TheBuiltProgramDrawsThroughIt)
{
    TempDir dir;
    const fs::path shot = dir.path() / "board.png";
    const RunResult r = runProgram(BUSWAY_EXE,
                                   {"--headless", "--frames", "2", "--window", "320x180", "--screenshot", shot.string(),
                                    "--content", kFixtures.string(), "--save-dir", (dir.path() / "saves").string()},
                                   dir.path());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readText(shot).substr(1, 3), "PNG");
}

TEST(WindowModule, OneThatIsMissingOrBrokenIsNamedWithTheLoadersReason)
{
    struct Case {
        const char* what;
        bool emptyModule;  // an empty file where the module belongs
        bool scenario;     // the screenshot taken by a scenario's command, not --screenshot
        const char* said;  // where the reason comes, on stderr or in the scenario's failure line
        const char* why;
    };
    const Case cases[] = {
        {"missing, --screenshot", false, false, "busway: cannot open the window: cannot load the window module: ",
         "busway-window.so: cannot open shared object file: No such file or directory"},
        {"missing, screenshot command", false, true, "screenshot: cannot draw offscreen: cannot load the window module: ",
         "busway-window.so: cannot open shared object file: No such file or directory"},
        {"empty file", true, false, "busway: cannot open the window: cannot load the window module: ",
         "busway-window.so: file too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The program copied away from its module (a hard link where it can be).
        const fs::path bin = dir.path() / "bin", exe = bin / "busway";
        fs::create_directories(bin);
        std::error_code ec;
        fs::create_hard_link(BUSWAY_EXE, exe, ec);
        if (ec) fs::copy_file(BUSWAY_EXE, exe);
        if (c.emptyModule) writeText(bin / "busway-window.so", "");
        writeText(dir.path() / "shot.scenario", "screenshot " + (dir.path() / "s.png").string() + "\n");
        std::vector<std::string> args = {"--headless", "--content", kFixtures.string(), "--save-dir",
                                          (dir.path() / "saves").string()};
        if (c.scenario) {
            args.insert(args.end(), {"--script", (dir.path() / "shot.scenario").string()});
        } else {
            args.insert(args.end(), {"--screenshot", (dir.path() / "s.png").string()});
        }

        const RunResult r = runProgram(exe, args, dir.path());
        EXPECT_EQ(r.code, 1);
        const std::string& text = c.scenario ? r.out : r.err;
        const std::size_t at = text.find(c.said);
        ASSERT_NE(at, std::string::npos) << r.out << r.err;
        const std::string line = text.substr(at, text.find('\n', at) - at);
        // The file beside the program is named with the reason; a broken one ends the search.
        EXPECT_NE(line.find((bin / c.why).string()), std::string::npos) << line;
        EXPECT_EQ(line.find("No such file") == std::string::npos, c.emptyModule) << line;
        EXPECT_FALSE(fs::exists(dir.path() / "s.png"));
    }
}

}  // namespace
}  // namespace bw::test
