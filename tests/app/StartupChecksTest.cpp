// What the program checks at start, and what it does with files that are
// not what they should be: scenes of the build, side files beside the save,
// art that cannot be read.
#include "AppTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace bw::test {
namespace {

using ::testing::HasSubstr;

// A copy of the game's content to spoil.
fs::path copyContent(const TempDir& dir)
{
    const fs::path content = dir / "content";
    fs::copy(fs::path(BUSWAY_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    return content;
}

RunResult runGame(const fs::path& content, const fs::path& saves, std::vector<std::string> extra = {})
{
    std::vector<std::string> args = {"--headless", "--content", content.string(), "--save-dir", saves.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return runBuswayWith(args, testDefaults(saves));
}

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Before, only the first scene was read at start: a missing menu left the
// player on the privacy screen, a missing level on the menu.
TEST(StartupChecks, EverySceneOfTheBuildIsThereAndReadableAtStart)
{
    TempDir dir;
    const fs::path content = copyContent(dir);
    const fs::path scenes = content / "scenes";
    const struct {
        const char* scene;
        std::function<void(const fs::path&)> spoil;
        const char* why;
    } cases[] = {
        {"MainMenu", [](const fs::path& f) { fs::remove(f); }, "cannot open the file (No such file or directory)"},
        {"GamePlay", [](const fs::path& f) { fs::remove(f), fs::create_directory(f); }, "is a directory, not a file"},
        {"Mini_Bus_GamePlay", [](const fs::path& f) { fs::remove(f), ::mkfifo(f.c_str(), 0644); },
         "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        const fs::path file = scenes / (std::string(c.scene) + ".json");
        const fs::path kept = dir / "kept.json";
        fs::copy_file(file, kept, fs::copy_options::overwrite_existing);
        c.spoil(file);
        const RunResult r = runGame(content, dir / "saves", {"--frames", "2"});
        EXPECT_EQ(r.code, 2);
        EXPECT_THAT(r.err, HasSubstr("busway: cannot load the content: " + file.string() + ": " + c.why + "\n"));
        fs::remove(file);
        fs::rename(kept, file);
    }
    EXPECT_EQ(runGame(content, dir / "saves", {"--frames", "2"}).code, 0);
}

// consent.json and analytics.jsonl beside the save: a FIFO hung the start,
// a folder ended the run with a stream's message naming no file.
TEST(StartupChecks, SideFilesThatAreNoFilesAreRefusedNamingThemAndTheGameGoesOn)
{
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFOs" : "folders");
        TempDir dir;
        const fs::path saves = dir / "saves";
        fs::create_directories(saves);
        for (const char* name : {"consent.json", "analytics.jsonl"}) {
            if (fifo)
                ASSERT_EQ(::mkfifo((saves / name).c_str(), 0644), 0);
            else
                fs::create_directory(saves / name);
        }
        // Long enough for the consent to be read, answered and saved, and events sent.
        const RunResult r = runGame(fs::path(BUSWAY_SOURCE_DIR) / "content", saves, {"--frames", "1200"});
        EXPECT_EQ(r.code, 0) << r.err;
        const std::string why = fifo ? "is not a regular file" : "is a directory, not a file";
        const std::string consent = (saves / "consent.json").string(), events = (saves / "analytics.jsonl").string();
        EXPECT_EQ(count(r.err, "[error] Consent: " + consent + ": " + why + "; asking again\n"), 1u) << r.err;
        EXPECT_EQ(count(r.err, "[error] Consent: cannot save the answer: " + consent + ": " + why +
                                   "; it holds for this run only\n"),
                  1u);
        EXPECT_EQ(count(r.err, "[error] Analytics: cannot record events: " + events + ": " + why + "\n"), 1u)
            << "once, though every event is refused";
        EXPECT_EQ(count(r.err, "[error]"), 3u) << r.err;
    }
}

// An unreadable texture took the whole menu down (a blank screen, exit 0).
TEST(StartupChecks, ATextureThatCannotBeReadIsAPlaceholderAndTheSceneLoads)
{
    TempDir dir;
    const fs::path content = copyContent(dir);
    writeText(content / "Textures/Bus01_Body_0.png", "not a picture");
    writeText(dir / "menu.scenario",
              "until scene PrivacyPolicy 9\nuntil active Privacy.PrivacyPanel 7\npress Privacy.LoadGame\n"
              "until scene MainMenu 7\nuntil active MainMenu.ProfilePanel 1\n"
              "expect log \"'Textures/Bus01_Body_0.png' is unreadable: it is not a PNG image; drawn as a placeholder\"\n");
    const RunResult r = runGame(content, dir / "saves", {"--script", (dir / "menu.scenario").string()});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(count(r.err, "Bus01_Body_0.png"), 1u) << "named once: " << r.err;
}

}  // namespace
}  // namespace bw::test
