// Launches of the real game through the program's scenario driver, from
// fresh save folders: the first scene's routes and their timings, and the
// shipped autoplay.
#include "AppTestSupport.h"
#include "GameTestSupport.h"
#include "platform/store/PreferenceStore.h"

#include <gtest/gtest.h>

namespace bw::test {
namespace {

// Scripts are read from the source tree, so a changed scenario takes effect without being copied
// next to the test binary.
const fs::path kScenarios = fs::path(BUSWAY_SOURCE_DIR) / "tests/core/scenarios";

// GoogleTest builds a new fixture for each test, so every test starts with its own empty save
// location. Within one test the folder is the shared state: presetSave() writes what an earlier
// launch would have left, play() runs the program on it, and a second play() sees whatever the
// first one saved.
class Launch : public ::testing::Test {
protected:
    // Only names the subfolder. Nothing in the fixture creates it, so a test without presets
    // starts the program with no save at all.
    fs::path saves() const { return dir_ / "saves"; }

    // Runs one scenario to its end on the fixture's save folder. The fixed clock keeps anything
    // that depends on the date the same from day to day.
    RunResult play(const std::string& scenario, int memoryMB = 4096)
    {
        // The memory size under test travels on the command line. The 4096 in the second argument
        // stays the same whatever memoryMB is.
        return runBuswayWith({"--headless", "--save-dir", saves().string(), "--memory-mb", std::to_string(memoryMB),
                              "--clock", "2025-03-01 09:00:00", "--script", (kScenarios / scenario).string()},
                             {saves(), 4096, contentDir()});
    }
    // Call this before play(), because the program must find the key when it starts. Tests call it
    // twice in a row and rely on the second call keeping the first key.
    void presetSave(const std::string& key, int value)
    {
        auto s = PreferenceStore::open(saves());
        s->setInt(key, value);
        // The program opens the folder for itself, so the value has to be written out before this
        // store goes away.
        s->flush();
    }

    TempDir dir_;
};

TEST_F(Launch, FirstLaunchGoesThroughThePrivacyScreen)
{
    // The two sizes lie on either side of the 2048 MB limit for launch interstitials, and the same
    // script has to pass on both.
    for (const int mb : {2048, 8192}) {
        // Each pass needs its own folder. The privacy screen sets Privacyload as it opens, so a
        // second pass on the same folder would count as a later launch and skip the screen.
        TempDir fresh;
        const RunResult r = runBuswayWith({"--headless", "--save-dir", (fresh / "s").string(), "--memory-mb",
                                           std::to_string(mb), "--script", (kScenarios / "first_launch.scenario").string()},
                                          {fresh / "s", 4096, contentDir()});
        // EXPECT lets the second size run even if the first fails, and the message tells which one
        // it was.
        EXPECT_EQ(r.code, 0) << mb << " MB\n" << r.out << r.err;
    }
}

TEST_F(Launch, LaterLaunchGoesStraightToTheMenu)
{
    // Privacyload = 1 sends the splash straight to the main menu. Oncee = 1 makes the menu open on
    // its main panel instead of the profile.
    presetSave("Privacyload", 1);
    presetSave("Oncee", 1);
    // 2048 MB is the largest size at which a later launch shows no interstitial, so none delays
    // the way to the menu.
    const RunResult r = play("later_launch.scenario", 2048);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST_F(Launch, AdvertisingReachesTheManagerFromEveryScene)
{
    presetSave("Privacyload", 1);
    presetSave("Oncee", 1);
    RunResult r = play("ads_later_launch.scenario", 4096);
    // Checked before r is assigned again, or the first run's result would be lost.
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // This second folder gets no presets, so the low-memory run begins as a first launch, unlike
    // the one above.
    TempDir low;
    r = runBuswayWith({"--headless", "--save-dir", (low / "s").string(), "--memory-mb", "2047", "--script",
                       (kScenarios / "ads_low_memory.scenario").string()},
                      {low / "s", 4096, contentDir()});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST_F(Launch, RewardCalendarAndGarageCameraWorkByTheirControls)
{
    presetSave("Privacyload", 1);
    presetSave("Oncee", 1);
    const RunResult r = play("rewards_and_garage_camera.scenario");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST_F(Launch, ShippedButtonsCallWhatTheirLabelsSay)
{
    presetSave("Privacyload", 1);
    presetSave("Oncee", 1);
    // At 2048 MB the splash shows no interstitial on a later launch, so the script reaches the
    // menu without that pause.
    const RunResult r = play("shipped_buttons.scenario", 2048);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST_F(Launch, LeavingOnThePrivacyScreenStillSkipsItNextTime)
{
    // Privacyload is left unset on purpose: this run itself has to write it.
    RunResult r = play("leave_on_privacy.scenario");
    // The second half builds on the save this run leaves, so a failure here ends the test.
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    presetSave("Oncee", 1);  // the later scenario expects the main panel, not the profile
    // Passes only if the flag survived the first run; otherwise the privacy screen would come up
    // where the script expects the menu.
    r = play("later_launch.scenario", 2048);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}

// ---- the shipped autoplay -----------------------------------------------------------

TEST(Autoplay, PlaysFromAFreshSaveAndPrintsEachMilestone)
{
    TempDir dir;
    // There is no --save-dir here, so the folder in the second argument is the default one. It is
    // named only to prove afterwards that autoplay did not touch it.
    const RunResult r = runBuswayWith({"--headless", "--autoplay"}, {dir / "never-used", 4096, contentDir()});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const auto out = lines(r.out);
    // The last line is the driver's own verdict and is checked separately below.
    const std::vector<std::string> milestones(out.begin(), out.end() - 1);
    // The whole list is compared, so a missing, extra or reordered milestone fails. The cash adds
    // up from 0: five city levels pay 2500, the second bus costs 2000 and leaves 500, paint for
    // 300 leaves 200, the replayed level makes 700, and five mini-bus levels bring 3200.
    // Milestones count textures and flags from 1 while the saved values count from 0, so body
    // texture 2 and flag 3 are stored as 1 and 2.
    EXPECT_EQ(milestones, (std::vector<std::string>{"autoplay: splash", "autoplay: privacy accepted",
                                                     "autoplay: profile chosen", "autoplay: main menu",
                                                     "autoplay: mode selection",
                                                     "autoplay: city level 1 complete, paid 500",
                                                     "autoplay: city level 2 complete, paid 500",
                                                     "autoplay: city level 3 complete, paid 500",
                                                     "autoplay: city level 4 complete, paid 500",
                                                     "autoplay: city level 5 complete, paid 500",
                                                     "autoplay: back on mode selection, mini-bus mode unlocked",
                                                     "autoplay: garage: three buses, the second for 2000, the third for 5000",
                                                     "autoplay: garage: not enough cash for the third bus",
                                                     "autoplay: garage: second bus bought for 2000, 500 left",
                                                     "autoplay: garage: third bus unlocked with a rewarded ad",
                                                     "autoplay: garage: second bus painted with body texture 2 for 300",
                                                     "autoplay: garage: every flag of the second bus unlocked with a rewarded ad, flag 3 chosen",
                                                     "autoplay: city level 1 with the second bus, wearing body texture 2 and flag 3",
                                                     "autoplay: city level 1 complete with the second bus, paid 500",
                                                     "autoplay: back on mode selection",
                                                     "autoplay: mini-bus paint offer 1 watched, the bus drove "
                                                     "through its gate in red",
                                                     "autoplay: mini-bus level 1 complete, paid 500",
                                                     "autoplay: mini-bus level 2 complete, paid 500",
                                                     "autoplay: mini-bus level 3 complete, paid 500",
                                                     "autoplay: mini-bus level 4 complete, paid 500",
                                                     "autoplay: mini-bus level 5 complete, paid 500",
                                                     "autoplay: back on the main menu's main panel",
                                                     "autoplay: progress levels0..levels4 = 1, LevelsCity0..LevelsCity4 "
                                                     "= 1, Modes = 1, main = 0",
                                                     "autoplay: Total_Cash = 3200, LevelCash = 500",
                                                     "autoplay: garage Vehicle0..Vehicle2 = 1, SelectedBus = 1, Bus02 body texture 1 "
                                                     "bought and chosen, Bus02 flags unlocked, flag 2 chosen"}));
    // Only the prefix is fixed; the text after it is left open and printed on failure.
    EXPECT_TRUE(out.back().starts_with("scenario passed: ")) << out.back();
    EXPECT_FALSE(fs::exists(dir / "never-used")) << "the default save folder is left alone";
}

TEST(Autoplay, KeepsTheSaveWhenASaveFolderIsGiven)
{
    TempDir dir;
    const RunResult r = runBuswayWith({"--headless", "--autoplay", "--save-dir", (dir / "s").string()},
                                      {dir / "unused", 4096, contentDir()});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // Opened anew after the run, and nothing was preset, so both values must have been written to
    // the given folder by autoplay itself.
    auto s = PreferenceStore::open(dir / "s");
    EXPECT_EQ(s->getString("pic"), "image5");
    EXPECT_EQ(s->getInt("Oncee"), 1);
}

TEST(Autoplay, CannotBeCombinedWithAScript)
{
    TempDir dir;
    // No x.scenario is created, so the expected message also shows that the clash of options is
    // reported rather than the absent script.
    const RunResult r = runBuswayWith({"--autoplay", "--script", "x.scenario"}, {dir / "s", 4096, contentDir()});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "busway: --autoplay: cannot be used with --script\n");
}

// The scenario driver's own demo, on its test scene.
TEST(DriverDemo, Passes)
{
    TempDir dir;
    const fs::path demo = fs::path(BUSWAY_SOURCE_DIR) / "tests/core/demo";
    // The demo brings its own content folder, so this run tests the driver without depending on
    // the game's scenes.
    const RunResult r = runBuswayWith({"--headless", "--save-dir", (dir / "s").string(), "--clock", "2025-03-01 09:00:00",
                                       "--content", demo.string(), "--script", (demo / "demo.scenario").string()},
                                      {dir / "s", 4096, demo});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}

}  // namespace
}  // namespace bw::test
