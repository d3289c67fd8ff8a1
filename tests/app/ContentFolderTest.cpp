/*
 * Checks that the content folder is looked for in two places worked out from the program's path,
 * and that finding none stops a run but not a request for the help or the version. The lookup
 * tests build small folder trees on disk, while the message test hands the searched paths over
 * through LaunchDefaults and needs no such tree.
 */
#include "AppTestSupport.h"
#include "app/ContentFolder.h"

#include <gtest/gtest.h>

namespace bw::test {
namespace {

// A program at root/games/busway, with content folders wherever a case puts them.
struct Layout {
    const char* name;
    std::vector<const char*> files;  // relative to root
    const char* found;               // relative to root; "" for none
};

TEST(ContentFolder, FoundBesideTheProgram)
{
    const std::vector<Layout> layouts = {
        {"installed", {"share/games/busway/content/build.json"}, "share/games/busway/content"},
        {"build tree", {"games/content/build.json"}, "games/content"},
        {"installed first",
         {"share/games/busway/content/build.json", "games/content/build.json"},
         "share/games/busway/content"},
        {"a folder without build.json", {"share/games/busway/content/scenes/Splash.json"}, ""},
        {"nothing", {}, ""},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        TempDir root;
        // Needed for the layout without files, where nothing else creates the program's folder.
        fs::create_directories(root / "games");
        writeText(root / "games/busway", "");
        for (const char* file : layout.files) {
            fs::create_directories((root / file).parent_path());
            writeText(root / file, "{}");
        }
        const ContentLookup lookup = findContentFolder(root / "games/busway");
        // Both candidates are listed even when the first one matches. For root/games/busway they
        // are share/games/busway/content next to the games folder, then content inside it.
        EXPECT_EQ(lookup.searched, (std::vector<fs::path>{root / "share/games/busway/content", root / "games/content"}));
        // The first character is tested because comparing the pointer with a literal would compare
        // addresses, not text.
        if (*layout.found == '\0')
            EXPECT_FALSE(lookup.found);
        else
            EXPECT_EQ(lookup.found, root / layout.found);
    }
}

TEST(ContentFolder, ThisProgramIsKnown)
{
    const fs::path exe = currentExecutable();
    EXPECT_TRUE(exe.is_absolute()) << exe;
    EXPECT_TRUE(fs::is_regular_file(exe)) << exe;
    EXPECT_TRUE(findContentFolder({}).searched.empty());
}

TEST(ContentFolder, NoneFoundIsOneLineUnlessContentIsGiven)
{
    const LaunchDefaults none{"/saves", 2048, {}, {"/opt/bw/share/games/busway/content", "/opt/bw/games/content"}};
    const std::string missing =
        "busway: no content folder found: looked for build.json in '/opt/bw/share/games/busway/content', "
        "'/opt/bw/games/content'; give one with --content DIR\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    // An empty --content value is reported as such and not as content that was not found, and
    // --help and --version succeed with no content.
    const std::vector<Case> cases = {
        {{"--headless"}, 2, missing},
        {{"--headless", "--autoplay"}, 2, missing},
        {{"--headless", "--content", ""}, 2, "busway: --content: the directory name is empty\n"},
        {{"--help"}, 0, ""},
        {{"--version"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const RunResult r = runBuswayWith(c.args, none);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(runBuswayWith({"--version"}, none).out, std::string("busway ") + buswayVersion() + "\n");

    // This is parsed only, so /elsewhere need not exist. The --autoplay script path is built from
    // the given content folder.
    const CommandLine given = parseCommandLine({"--content", "/elsewhere", "--autoplay"}, none);
    ASSERT_TRUE(given.options) << given.message;
    EXPECT_EQ(given.options->contentDir, "/elsewhere");
    EXPECT_EQ(given.options->script, fs::path("/elsewhere/scenarios/autoplay.scenario"));
}

}  // namespace
}  // namespace bw::test
