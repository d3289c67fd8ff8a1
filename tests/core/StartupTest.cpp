// The first scene's start-up, the privacy screen and the small scene
// scripts they use, on the real content scenes.
#include "GameTestSupport.h"

#include "core/FrameRateManager.h"
#include "core/PercentageCounter.h"
#include "core/Privacy.h"
#include "platform/services/Application.h"
#include "platform/services/Quality.h"

namespace bw::test {
namespace {

// ---- graphics by device memory ------------------------------------------------

struct Band {
    int memoryMB;
    // Expected preset index; in the bands below it grows with memory.
    int quality;
    int vSync;  // 0 where the band leaves it to the preset (which turns it off)
};

// Each Band becomes a test of its own, on a newly set up GameWorld.
class SplashBands : public GameWorld, public ::testing::WithParamInterface<Band> {};

TEST_P(SplashBands, SetQualityFrameRateAndVSyncByMemory)
{
    const Band band = GetParam();
    boot(band.memoryMB);
    load("Splash");
    // Read after loading but before the first frame, because the preset is chosen in that frame.
    // Comparing with this count leaves out any changes made during boot.
    const int expensiveBefore = quality().expensiveChangeCount();
    frames(1);
    EXPECT_EQ(quality().qualityLevel(), band.quality);
    EXPECT_EQ(quality().vSyncCount(), band.vSync);
    EXPECT_EQ(application().targetFrameRate(), 60);
    EXPECT_EQ(quality().expensiveChangeCount(), expensiveBefore + 1) << "one preset change, applied in full";
}

// Sizes come in pairs, a limit and one megabyte above it, and a limit belongs to the lower band:
// 2048 gives preset 0 and 2049 gives 1, 4096 gives 1 and 4097 gives 2, 6144 gives 2 and 6145 gives
// 3. The pair at 3072 shows that nothing changes there. The names are built from the size, so
// sizes must not repeat.
INSTANTIATE_TEST_SUITE_P(Memory, SplashBands,
                         ::testing::Values(Band{512, 0, 0}, Band{2048, 0, 0}, Band{2049, 1, 0}, Band{3072, 1, 0},
                                           Band{3073, 1, 0}, Band{4096, 1, 0}, Band{4097, 2, 1}, Band{6144, 2, 1},
                                           Band{6145, 3, 1}, Band{16384, 3, 1}),
                         [](const auto& info) { return std::to_string(info.param.memoryMB) + "MB"; });

// ---- the launch interstitial ------------------------------------------------------

class LaunchAds : public GameWorld {
protected:
    // Plays a launch for this long on a device of memoryMB, with ads.
    void launch(int memoryMB, bool privacyShown, double seconds)
    {
        // Must be stored before the splash runs, since it decides whether the splash leads to the
        // menu or to the privacy screen.
        if (privacyShown) store().setInt("Privacyload", 1);
        boot(memoryMB, /*withAds=*/true);
        load("Splash");
        // Time is left where it stops, so a test can go on with run() from there.
        run(seconds);
    }
};

TEST_F(LaunchAds, LaterLaunchShowsTheInterstitialOnlyAbove2048MB)
{
    launch(2049, true, 6.9);
    EXPECT_EQ(interstitials(), 0) << "not before 7 s";
    // Now at 10.9 s, past the 7 s mark but before the scene change.
    run(4.0);
    EXPECT_EQ(interstitials(), 1);
    // At 11.4 s the menu would already be up without the interstitial, as a launch without ads
    // reaches it within 11.1 s. Still being on the splash proves that the wait was held up.
    run(0.5);
    EXPECT_EQ(scene(), "Splash") << "the game stands still while the interstitial is up (0.5 s here)";
    run(0.6);
    EXPECT_EQ(scene(), "MainMenu");
}

TEST_F(LaunchAds, LaterLaunchOnA2048MBDeviceShowsNone)
{
    // Long enough for an unpaused launch to reach the menu, so any interstitial would have been
    // counted by then.
    launch(2048, true, 11.5);
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_EQ(interstitials(), 0);
}

TEST_F(LaunchAds, FirstLaunchShowsNoneUntilThePrivacyScreenOpens)
{
    // Eight seconds is past the moment when a later launch shows its interstitial, and 8192 MB is
    // well above the limit, so only the missing flag holds it back.
    launch(8192, false, 8.0);
    EXPECT_EQ(scene(), "Splash");
    EXPECT_EQ(interstitials(), 0);
    run(0.3);
    EXPECT_EQ(scene(), "PrivacyPolicy");
    EXPECT_EQ(interstitials(), 1) << "the privacy screen's own, as it opens";
}

// ---- the privacy screen ---------------------------------------------------------------

class PrivacyScreen : public GameWorld {
protected:
    void SetUp() override
    {
        GameWorld::SetUp();
        boot(4096);
        // Loads the scene without running a frame, so a test can still look at the state before
        // the screen's scripts have acted.
        load("PrivacyPolicy");
    }
};

TEST_F(PrivacyScreen, WritesTheFlagAsItOpensThenRevealsThePolicyAfterOneSecond)
{
    EXPECT_FALSE(store().hasKey("Privacyload"));
    frames(1);
    // Written on opening, not on Accept, which is why leaving the game on this screen still skips
    // it next time.
    EXPECT_EQ(store().getInt("Privacyload"), 1);
    EXPECT_TRUE(active("Canvas/BlackPanel"));
    EXPECT_FALSE(active("Canvas/PrivacyPanel"));
    // Together with the frame above this stops just short of one second; the next 0.05 s crosses
    // it.
    run(0.98);
    EXPECT_FALSE(active("Canvas/PrivacyPanel"));
    run(0.05);
    EXPECT_TRUE(active("Canvas/PrivacyPanel"));
    EXPECT_FALSE(active("Canvas/BlackPanel"));
}

TEST_F(PrivacyScreen, AcceptShowsTheCountingCoverAndLoadsTheMenuSixSecondsLater)
{
    // Accept sits on the policy panel, which is revealed only after one second.
    run(1.1);
    ASSERT_TRUE(press("Canvas/PrivacyPanel/Accept"));
    EXPECT_FALSE(active("Canvas/PrivacyPanel"));
    EXPECT_TRUE(active("Canvas/LoadingPanel"));
    // Half of the six-second wait, so the cover reads 3 / 6 = 50%.
    run(3.0);
    EXPECT_EQ(text("Canvas/LoadingPanel/Percentage"), "50%");
    // 5.95 s after the press, just before the load is due.
    run(2.95);
    EXPECT_EQ(scene(), "PrivacyPolicy");
    run(0.05);
    EXPECT_EQ(scene(), "MainMenu");
}

TEST_F(PrivacyScreen, PolicyLinkOpensThePolicyPage)
{
    run(1.1);
    ASSERT_TRUE(press("Canvas/PrivacyPanel/PolicyLink"));
    // Comparing the whole list also proves that one press opens one page.
    EXPECT_EQ(application().openedUrls(), std::vector<std::string>{"https://busway.example/privacy-policy"});
}

// ---- PercentageCounter ------------------------------------------------------------------

class Counter : public GameWorld {
protected:
    void SetUp() override
    {
        GameWorld::SetUp();
        boot(4096);
    }
    // A counter of totalTime seconds on an object of its own, with a text unless noText.
    PercentageCounter& make(float totalTime, bool noText = false, bool active = true)
    {
        const ObjRef o = w().createObject("Counter");
        // Set before the components are added, so that an inactive counter does not get to start.
        o->setActive(active);
        // Length and text are filled in inside the batch, so the counter finds them in place when
        // it starts.
        w().beginBatch();
        Text& t = o->addComponent<Text>();
        auto& c = o->addComponent<PercentageCounter>();
        c.totalTime = totalTime;
        // The Text component exists either way; noText only leaves the counter's reference to it
        // unset.
        if (!noText) c.percentageText = &t;
        w().endBatch();
        text_ = &t;
        return c;
    }
    // Points into the world's object, so it is valid only while that object lives. It is set by
    // make().
    Text* text_ = nullptr;
};

TEST_F(Counter, CountsGameTimeUpToOneHundredAndStops)
{
    PercentageCounter& c = make(10);
    // 2.5 of 10 seconds is 25%.
    run(2.5);
    EXPECT_EQ(text_->text(), "25%");
    // 10.1 s in all, slightly past the end, so the text must stop at 100% and not go beyond.
    run(7.6);
    EXPECT_EQ(text_->text(), "100%");
    EXPECT_FALSE(c.isCounting);
    const float stoppedAt = c.elapsedTime;
    run(1);
    EXPECT_EQ(c.elapsedTime, stoppedAt);
}

TEST_F(Counter, StandsStillAtTimeScaleZero)
{
    PercentageCounter& c = make(10);
    w().time().setTimeScale(0);
    // Five seconds would be 50% if the counter used real time instead of game time.
    run(5);
    EXPECT_EQ(c.elapsedTime, 0);
    EXPECT_EQ(text_->text(), "0%");
    EXPECT_TRUE(c.isCounting);
    w().time().setTimeScale(1);
    // Only this second counts, giving 1 / 10.
    run(1);
    EXPECT_EQ(text_->text(), "10%");
}

TEST_F(Counter, CountsFromWhenItsObjectFirstStarts)
{
    make(4, false, /*active=*/false);
    const ObjRef o = w().findByName("Counter");
    // These three seconds pass while the object is inactive and must not count. Of the four-second
    // length only the one second after activation does, hence 25%; counting from creation would
    // give 100%.
    run(3);
    o->setActive(true);
    run(1);
    EXPECT_EQ(text_->text(), "25%");
}

TEST_F(Counter, WithoutATextLogsOnceAndStaysIdle)
{
    PercentageCounter& c = make(10, /*noText=*/true);
    run(1);
    // A whole second of frames runs, so a single entry shows that the error is not repeated each
    // frame.
    EXPECT_EQ(errors(), std::vector<std::string>{"Percentage Text not assigned."});
    EXPECT_FALSE(c.isCounting);
    EXPECT_EQ(c.elapsedTime, 0);
}

TEST_F(Counter, ALengthOfZeroIsDoneAtOnce)
{
    PercentageCounter& c = make(0);
    // With game time frozen no time can add up, so 100% has to follow from the zero length alone.
    w().time().setTimeScale(0);
    frames(1);
    EXPECT_EQ(text_->text(), "100%");
    EXPECT_FALSE(c.isCounting);
}

TEST(CounterFormat, NoDecimalsWithHalvesRoundedUp)
{
    EXPECT_EQ(PercentageCounter::formatPercent(0), "0%");
    EXPECT_EQ(PercentageCounter::formatPercent(0.49f), "0%");
    // Rounding halves to the nearest even number would give 2% here.
    EXPECT_EQ(PercentageCounter::formatPercent(2.5f), "3%");
    EXPECT_EQ(PercentageCounter::formatPercent(99.6f), "100%");
}

// ---- FrameRateManager -------------------------------------------------------------------

class FrameRate : public GameWorld {
protected:
    void SetUp() override
    {
        GameWorld::SetUp();
        boot(4096);
    }
    FrameRateManager& make(float target)
    {
        const ObjRef o = w().createObject("FrameRate");
        // The target is set inside the batch, so the manager reads it rather than its default when
        // it starts.
        w().beginBatch();
        auto& f = o->addComponent<FrameRateManager>();
        f.TargetFrameRate = target;
        w().endBatch();
        return f;
    }
};

TEST_F(FrameRate, TurnsVSyncOffAndAsksForTheTruncatedRate)
{
    // Without sync on at the start, the check for 0 below would prove nothing.
    ASSERT_EQ(quality().vSyncCount(), 1) << "the engine's default preset syncs";
    // Rounding would ask for 60, truncating gives 59. No frame is run before the checks, so both
    // settings must take effect as the component starts.
    make(59.9f);
    EXPECT_EQ(quality().vSyncCount(), 0);
    EXPECT_EQ(application().targetFrameRate(), 59);
}

TEST_F(FrameRate, TheLimiterRunsForTheObjectsLife)
{
    FrameRateManager& f = make(30);
    // Each frame length is held for 20 steps, so the routine has to survive frames that are
    // already too long as well as ones it would need to stretch.
    for (const double dt : {0.001, 0.2, 1.0 / 30, 0.01}) {  // frames shorter and longer than a thirtieth
        for (int i = 0; i < 20; ++i) w().step(dt);
        EXPECT_TRUE(f.isRoutineRunning("LimitFrameRate")) << dt;
    }
    w().destroy(f.object());
    // The destroyed object gets a frame to go away before its routine is counted. The count covers
    // the whole world, so no other routine may be running either.
    frames(1);
    EXPECT_EQ(w().routineCount(), 0u);
}

TEST_F(FrameRate, TheFirstSceneKeepsItAcrossLoads)
{
    store().setInt("Privacyload", 1);
    load("Splash");
    // Without ads nothing pauses the splash, so the menu is up by now.
    run(11.1);
    ASSERT_EQ(scene(), "MainMenu");
    // This test never calls make(), so the manager found here comes from the game's own scenes.
    EXPECT_NE(w().findObjectOfType<FrameRateManager>(), nullptr);
}

}  // namespace
}  // namespace bw::test
