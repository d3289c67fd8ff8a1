/*
 * Checks how launch arguments, combined with facts about the machine, become either a filled
 * AppOptions or a one-line refusal with exit code 2. Tests that call parseCommandLine read the
 * returned CommandLine directly, and check options before using it. Tests that call runBuswayWith
 * compare the exit code, stdout and stderr of a run. The save folder, memory, content folder and
 * display arrive through LaunchDefaults, so a test picks the machine it needs, and tests that need
 * real files make them in their own TempDir.
 */
#include "AppTestSupport.h"
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace bw::test {
namespace {

// The save folder, the memory in MB and the content folder, in that order; the other members keep
// their initial values. The paths need not exist, because the tests using these defaults only
// parse, are refused, or print the help.
const LaunchDefaults kDefaults{"/saves/default", 3000, "/content/default"};

TEST(CommandLine, DefaultsComeFromTheMachine)
{
    // The argument list leaves out the program's own name, so an empty list is a launch with no
    // arguments.
    const CommandLine line = parseCommandLine({}, kDefaults);
    ASSERT_TRUE(line.options);
    const AppOptions& o = *line.options;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.saveDir, "/saves/default");
    EXPECT_EQ(o.memoryMB, 3000);
    EXPECT_EQ(o.network, NetworkSetting::Wifi);
    EXPECT_FALSE(o.clockStart);
    EXPECT_FALSE(o.script);
    EXPECT_EQ(o.logLevel, LogLevel::Info);
    EXPECT_EQ(o.contentDir, "/content/default");
    EXPECT_EQ(o.frames, AppOptions::kDefaultFrames);
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);
    EXPECT_FALSE(o.fullscreen);
}

TEST(CommandLine, WindowOptionsAreRead)
{
    const CommandLine line =
        parseCommandLine({"--window", "800x600", "--fullscreen", "--record", "p.scenario", "--screenshot", "s.png"}, kDefaults);
    ASSERT_TRUE(line.options) << line.message;
    const AppOptions& o = *line.options;
    EXPECT_EQ(o.windowWidth, 800);
    EXPECT_EQ(o.windowHeight, 600);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.record, "p.scenario");
    EXPECT_EQ(o.screenshot, "s.png");
}

TEST(CommandLine, EveryOptionIsRead)
{
    // --frames=90 joins the name and value with an equals sign while the other options pass the
    // value as the next argument, so both spellings are covered.
    const CommandLine line = parseCommandLine(
        {"--headless", "--save-dir", "/tmp/s", "--memory-mb", "512", "--network", "mobile", "--clock",
         "2024-02-29 23:59:59", "--script", "a.scenario", "--log-level", "error", "--content", "c", "--frames=90"},
        kDefaults);
    ASSERT_TRUE(line.options) << line.message;
    const AppOptions& o = *line.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.saveDir, "/tmp/s");
    EXPECT_EQ(o.memoryMB, 512);
    EXPECT_EQ(o.network, NetworkSetting::Mobile);
    ASSERT_TRUE(o.clockStart);
    // The start time is formatted back to local time before comparing, so the check does not
    // depend on the machine's time zone. 29 February is accepted because 2024 is a leap year;
    // 2023-02-29 is refused further down.
    EXPECT_EQ(WallClock::formatLocal(*o.clockStart), "2024-02-29 23:59:59");
    EXPECT_EQ(o.script, std::filesystem::path("a.scenario"));
    EXPECT_EQ(o.logLevel, LogLevel::Error);
    EXPECT_EQ(o.contentDir, "c");
    EXPECT_EQ(o.frames, 90);
}

TEST(CommandLine, NetworkNames)
{
    // std::pair deduces const char* from each literal, whatever its length, so the three pairs
    // share one type and can form the braced list the loop walks.
    for (const auto& [name, value] : {std::pair{"none", NetworkSetting::None}, std::pair{"mobile", NetworkSetting::Mobile},
                                      std::pair{"wifi", NetworkSetting::Wifi}}) {
        const CommandLine line = parseCommandLine({"--network", name}, kDefaults);
        ASSERT_TRUE(line.options) << name;
        EXPECT_EQ(line.options->network, value);
    }
}

struct BadCase {
    std::vector<std::string> args;
    std::string line;  // the whole error line, or its start when it ends in '*'
};

TEST(CommandLine, BadValuesGiveOneLineAndExitTwo)
{
    // --frames takes 1 to 5184000, so 0 and 5184001 fail just outside either end. 99999999999 is a
    // well-formed number and is reported as out of range, while 12.5 is reported as not whole. An
    // argument that looks like an option is not taken as a value: in --network --frames 1 it is
    // --network that lacks one. Conflicts do not depend on order, so --record is refused although
    // --headless comes after it.
    const std::vector<BadCase> cases = {
        {{"--network", "lte"}, "busway: --network: 'lte' is not one of none, mobile, wifi"},
        {{"--memory-mb", "lots"}, "busway: --memory-mb: 'lots' is not a whole number of megabytes"},
        {{"--memory-mb", "12.5"}, "busway: --memory-mb: '12.5' is not a whole number of megabytes"},
        {{"--memory-mb", "0"}, "busway: --memory-mb: '0' is out of range (1 to 2147483647)"},
        {{"--memory-mb", "99999999999"}, "busway: --memory-mb: '99999999999' is out of range (1 to 2147483647)"},
        {{"--clock", "2023-02-29 10:00:00"},
         "busway: --clock: '2023-02-29 10:00:00' is not a local date and time \"YYYY-MM-DD HH:MM:SS\""},
        {{"--clock", "2024-01-01"}, "busway: --clock: '2024-01-01' is not a local date and time \"YYYY-MM-DD HH:MM:SS\""},
        {{"--log-level", "debug"}, "busway: --log-level: 'debug' is not one of info, error"},
        {{"--frames", "0"}, "busway: --frames: '0' is out of range (1 to 5184000)"},
        {{"--frames", "5184001"}, "busway: --frames: '5184001' is out of range (1 to 5184000)"},
        {{"--clock", "2201-01-01 00:00:00"}, "busway: --clock: '2201-01-01 00:00:00' is outside the years 1900 to 2200"},
        {{"--clock", "2262-04-12 00:00:00"}, "busway: --clock: '2262-04-12 00:00:00' is outside the years 1900 to 2200"},
        {{"--clock", "9999-12-31 23:59:59"}, "busway: --clock: '9999-12-31 23:59:59' is outside the years 1900 to 2200"},
        {{"--frames", "ten"}, "busway: --frames: 'ten' is not a whole number of frames"},
        {{"--save-dir", ""}, "busway: --save-dir: the directory name is empty"},
        {{"--bogus"}, "busway: unknown option '--bogus'"},
        {{"--headless", "-x"}, "busway: unknown option '-x'"},
        {{"stray"}, "busway: unexpected argument 'stray'"},
        {{"--network"}, "busway: --network: *"},
        {{"--network", "--frames", "1"}, "busway: --network: needs a value before --frames"},
        {{"--window", "1280"}, "busway: --window: '1280' is not a size WxH from 160x120 to 7680x4320"},
        {{"--window", "100x100"}, "busway: --window: '100x100' is not a size WxH from 160x120 to 7680x4320"},
        {{"--window", "800x600x2"}, "busway: --window: '800x600x2' is not a size WxH from 160x120 to 7680x4320"},
        {{"--record", "play.scenario", "--headless"}, "busway: --record: records play in the window; not with --headless"},
        {{"--record", "p.scenario", "--autoplay"},
         "busway: --record: records a person's play; not with --script or --autoplay"},
        {{"--screenshot", ""}, "busway: --screenshot: the file name is empty"},
        {{"--audio-out", "a.wav"}, "busway: --audio-out: writes a headless run's sound; the window plays it"},
        {{"--audio-out", "", "--headless"}, "busway: --audio-out: the file name is empty"},
    };
    for (const BadCase& c : cases) {
        const RunResult r = runBuswayWith(c.args, kDefaults);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        const auto errLines = lines(r.err);
        // Must be fatal, because errLines[0] below would read past the end of an empty vector.
        ASSERT_EQ(errLines.size(), 1u) << r.err;
        // A trailing '*' is cut off and the rest compared as a prefix, so 'busway: --network: *'
        // accepts a line starting with 'busway: --network: '. The string cannot be empty in this
        // branch, so size() - 1 does not wrap.
        if (c.line.ends_with('*'))
            EXPECT_TRUE(errLines[0].starts_with(c.line.substr(0, c.line.size() - 1))) << errLines[0];
        else
            EXPECT_EQ(errLines[0], c.line);
    }
}

TEST(CommandLine, HelpListsEveryOption)
{
    const RunResult r = runBuswayWith({"--help"}, kDefaults);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    for (const char* option : {"--headless", "--save-dir", "--memory-mb", "--network", "--clock", "--script",
                               "--log-level", "--content", "--frames", "--window", "--fullscreen", "--record",
                               "--screenshot", "--audio-out", "--help"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(CommandLine, UnusableSaveDirExitsTwo)
{
    TempDir dir;
    // A regular file in the place of the parent folder makes file/saves impossible to create, even
    // for a user whom permissions do not stop.
    writeText(dir / "file", "not a folder");
    const RunResult r =
        runBuswayWith({"--headless", "--frames", "1", "--save-dir", (dir / "file/saves").string()}, testDefaults(dir / "unused"));
    EXPECT_EQ(r.code, 2);
    const auto errLines = lines(r.err);
    ASSERT_EQ(errLines.size(), 1u) << r.err;
    EXPECT_TRUE(errLines[0].starts_with("busway: --save-dir: ")) << errLines[0];
}

TEST(CommandLine, SaveDirFollowsTheXdgRulesAndTheAccountsHome)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* account;
        const char* saveDir;  // "" for none
    };
    // XDG_DATA_HOME is tried first, then HOME, then the account's home, and a value that is null,
    // empty or relative is passed over. With 'data', '/home/p' and '/home/a' the first is skipped
    // and HOME gives /home/p/.local/share/busway. An accepted XDG_DATA_HOME gets only /busway
    // appended, since it already names the data folder.
    const Case cases[] = {
        {"/data", "/home/p", "/home/a", "/data/busway"},
        {"", "/home/p", "/home/a", "/home/p/.local/share/busway"},
        {"data", "/home/p", "/home/a", "/home/p/.local/share/busway"},  // relative: ignored
        {nullptr, nullptr, "/home/a", "/home/a/.local/share/busway"},
        {nullptr, "", "/home/a", "/home/a/.local/share/busway"},
        {nullptr, "home", "/home/a", "/home/a/.local/share/busway"},
        {"rel", "rel", nullptr, ""},
        {nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        // Unset and empty variables lead to the same folder but are printed differently, so that a
        // failing row can be told from its neighbour.
        SCOPED_TRACE(::testing::Message() << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)")
                                          << " HOME=" << (c.home ? c.home : "(unset)")
                                          << " account=" << (c.account ? c.account : "(none)"));
        EXPECT_EQ(defaultSaveDir(c.xdg, c.home, c.account), fs::path(c.saveDir));
    }
}

// With no save folder known only a run on a fresh or given one can start.
TEST(CommandLine, NoHomeAndNoSaveDirExitsTwo)
{
    const LaunchDefaults homeless{"", 3000, "/content/default"};
    const CommandLine plain = parseCommandLine({"--headless"}, homeless);
    EXPECT_FALSE(plain.options);
    EXPECT_EQ(plain.exitCode, 2);
    // The message carries no line break at its end, unlike the stderr text that the runs compare.
    EXPECT_EQ(plain.message,
              "busway: no save folder: $XDG_DATA_HOME and $HOME are unset or not absolute paths and this account has no "
              "home folder; give one with --save-dir DIR");
    const CommandLine given = parseCommandLine({"--headless", "--save-dir", "/tmp/s"}, homeless);
    ASSERT_TRUE(given.options) << given.message;
    EXPECT_EQ(given.options->saveDir, "/tmp/s");
    // --autoplay sets freshSave, and with it a missing save folder no longer stops the parse.
    const CommandLine autoplay = parseCommandLine({"--headless", "--autoplay"}, homeless);
    ASSERT_TRUE(autoplay.options) << autoplay.message;
    EXPECT_TRUE(autoplay.options->freshSave);
}

TEST(CommandLine, UnusableContentExitsTwo)
{
    TempDir dir;
    const RunResult r =
        runBuswayWith({"--headless", "--content", (dir / "nothing").string()}, testDefaults(dir / "saves"));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "busway: cannot load the content: " + (dir / "nothing/build.json").string() +
                         ": cannot open the file (No such file or directory)\n");
    // This makes build.json itself a folder. On POSIX systems opening a folder for reading can
    // succeed and only the read then fails, so this case needs a check of its own to give the
    // reason expected here.
    fs::create_directories(dir / "odd/build.json");
    const RunResult odd = runBuswayWith({"--headless", "--content", (dir / "odd").string()}, testDefaults(dir / "saves"));
    EXPECT_EQ(odd.code, 2);
    EXPECT_EQ(odd.err, "busway: cannot load the content: " + (dir / "odd/build.json").string() + ": is a directory, not a file\n");
}

// Only a regular file of reasonable size is read: a FIFO would block and a
// device never ends.
TEST(CommandLine, UnreadableScriptExitsTwo)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    { std::ofstream((dir / "huge.scenario").string()); }
    // resize_file needs an existing file, which the stream above created and closed. 17u << 20 is
    // 17825792 bytes, 1 MiB over the limit of 16777216 (16 << 20) quoted in the expected message.
    fs::resize_file(dir / "huge.scenario", 17u << 20);  // sparse: no disk used
    struct Case {
        std::string file;
        std::string why;
    };
    for (const Case& c : {Case{(dir / "missing.scenario").string(), "cannot open the file (No such file or directory)"},
                          Case{(dir / "folder").string(), "is a directory, not a file"},
                          Case{(dir / "fifo").string(), "is not a regular file"},
                          Case{"/dev/zero", "is not a regular file"},
                          Case{(dir / "huge.scenario").string(), "is 17825792 bytes, more than the 16777216 bytes allowed"}}) {
        const RunResult r = runBuswayWith({"--headless", "--script", c.file}, testDefaults(dir / "saves"));
        EXPECT_EQ(r.code, 2) << c.file;
        EXPECT_EQ(r.err, "busway: --script: " + c.file + ": " + c.why + "\n");
    }
}

}  // namespace
}  // namespace bw::test

namespace bw::test {
namespace {

TEST(CommandLine, WithoutADisplayARunThatWouldOnlyShowAWindowIsRefused)
{
    LaunchDefaults noDisplay = kDefaults;
    noDisplay.display = false;
    // A frame count alone still asks for a window, so it does not save the run from being refused.
    const CommandLine refused = parseCommandLine({"--frames", "10"}, noDisplay);
    ASSERT_FALSE(refused.options);
    EXPECT_EQ(refused.exitCode, kExitUsage);
    EXPECT_EQ(refused.message.find('\n'), std::string::npos) << refused.message;
    EXPECT_NE(refused.message.find("no display to open a window on"), std::string::npos) << refused.message;
    EXPECT_NE(refused.message.find("--headless"), std::string::npos) << refused.message;
    // What runs without a window, or draws only a screenshot, still runs.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--headless"}, {"--script", "a.scenario"}, {"--autoplay"}, {"--screenshot", "s.png"}})
        EXPECT_TRUE(parseCommandLine(args, noDisplay).options) << args[0];
}

TEST(CommandLine, TheFramesHelpShowsNoDefaultForAWindow)
{
    const std::string help = parseCommandLine({"--help"}, kDefaults).message;
    // The leading line break and two spaces match the start of the option's own entry, not a
    // mention of --frames inside other text.
    const std::size_t at = help.find("\n  --frames");
    ASSERT_NE(at, std::string::npos);
    // The entry ends before the next line that starts with two spaces and a dash, so wrapped lines
    // indented further stay part of it. The search begins at at + 1 because at itself would match
    // and give an empty entry. If --frames came last, find would return npos and substr would take
    // the rest of the help.
    const std::string line = help.substr(at, help.find("\n  -", at + 1) - at);
    EXPECT_EQ(line.find("[3600]"), std::string::npos) << line;
    EXPECT_NE(line.find("a window plays until it is closed"), std::string::npos) << line;
}

}  // namespace
}  // namespace bw::test
