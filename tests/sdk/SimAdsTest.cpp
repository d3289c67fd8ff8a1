// The simulated ad network on its own, then with the ads manager: fill
// settings, full-screen ads pausing the app, the simulated player, and the
// same run giving the same story twice.
#include "SdkTestSupport.h"

#include "ads/AdsOnScreen.h"
#include "platform/services/Application.h"
#include "platform/services/Device.h"

#include <thread>

using namespace bw;
using namespace bw::test;
using sdk::AdFormat;

namespace {

// Steps a world through simulated time against the simulated ad network and checks what reaches
// the main thread, and in what order. The probe and the ad events write to one shared journal, so
// a test can compare app pauses and ad events as a single sequence. Loads and shows answer later,
// so a test calls `install` first, starts a load, runs frames until the ad arrives, and only then
// attaches events and shows it. The last part plays a whole session with the ads manager in a
// world of its own, twice, and compares the two recorded traces.
class SimAds : public SimFixture {
protected:
    std::vector<std::string> journal;  // main thread only

    // A probe for pauses, and a component to hand callbacks to.
    PauseProbe& probe()
    {
        // Every call adds another object whose probe writes to the same journal, so a second call
        // in one test would record each pause twice.
        ObjRef o = w.createObject("Probe");
        auto& p = o->addComponent<PauseProbe>();
        p.journal = &journal;
        return p;
    }
    // Loads an interstitial; the result lands in `got` on the main thread.
    template <typename Ad>
    void load(PauseProbe& p, const std::string& unit, std::shared_ptr<Ad>& got, std::optional<sdk::AdError>& error)
    {
        // Returns before there is a result. The lambda captures `got` and `error` by reference, so
        // both must live in the caller until the callback has run, and the caller has to step
        // frames for that to happen.
        auto done = onMainThread<std::shared_ptr<Ad>, std::optional<sdk::AdError>>(
            p, [&](PauseProbe&, std::shared_ptr<Ad> ad, std::optional<sdk::AdError> e) {
                got = ad;
                error = e;
            });
        // `done` fits only the load call for its own ad type, so the other call has to be
        // discarded at compile time. With an `Ad` that is neither of the two, nothing is requested
        // and `got` stays null.
        if constexpr (std::is_same_v<Ad, sdk::InterstitialAd>) ads().loadInterstitial(unit, {}, done);
        if constexpr (std::is_same_v<Ad, sdk::RewardedAd>) ads().loadRewarded(unit, {}, done);
    }
    sdk::FullScreenEvents events(PauseProbe& p)
    {
        // The handlers write to the journal without saying which ad they belong to, so two ads
        // given these events can be told apart only by the kind and order of the lines.
        sdk::FullScreenEvents e;
        e.impressionRecorded = onMainThread<>(p, [this](PauseProbe&) { journal.push_back("impression"); });
        e.contentClosed = onMainThread<>(p, [this](PauseProbe&) { journal.push_back("closed"); });
        e.contentFailed = onMainThread<const sdk::AdError&>(
            p, [this](PauseProbe&, const sdk::AdError& err) { journal.push_back("failed " + err.message); });
        return e;
    }
};

TEST_F(SimAds, FillSettingsAndTheNetworkDecideEachLoad)
{
    struct Case {
        sdk::AdFill fill;
        bool online;
        std::string unit;
        int failEvery;
        std::vector<int> codes;  // per load, -1 = filled
    };
    // With `failEvery` at 2 the first load fills and the second fails, giving {-1,
    // kErrorInternal}; at 0 both fill. An empty unit is an invalid request even though the network
    // is set to fill.
    const Case cases[] = {
        {sdk::AdFill::Fill, true, "U", 0, {-1, -1}},
        {sdk::AdFill::Fill, true, "U", 2, {-1, sdk::kErrorInternal}},
        {sdk::AdFill::Fill, true, "", 0, {sdk::kErrorInvalidRequest}},
        {sdk::AdFill::NoFill, true, "U", 0, {sdk::kErrorNoFill}},
        {sdk::AdFill::Offline, true, "U", 0, {sdk::kErrorNetwork}},
        {sdk::AdFill::Fill, false, "U", 0, {sdk::kErrorNetwork}},  // follows the device's reachability
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit '" << c.unit << "', online " << c.online);
        World world;
        TempDir d;
        sdk::SimulationSettings s;
        s.ads = c.fill;
        s.failEveryNthLoad = c.failEvery;
        // The host is built here rather than through the fixture's `install`, which has no way to
        // choose whether the device is online.
        auto& hubHere = sdk::installSdks(world, s, d.path(), std::make_unique<sdk::StandaloneHost>(world, 4096, c.online));
        ObjRef o = world.createObject("Probe");
        auto& p = o->addComponent<PauseProbe>();
        std::vector<int> codes;
        for (std::size_t i = 0; i < c.codes.size(); ++i)
            hubHere.ads().loadInterstitial(
                c.unit, {},
                onMainThread<std::shared_ptr<sdk::InterstitialAd>, std::optional<sdk::AdError>>(
                    p, [&](PauseProbe&, std::shared_ptr<sdk::InterstitialAd> ad, std::optional<sdk::AdError> e) {
                        codes.push_back(ad && !e ? -1 : e->code);
                    }));
        // Sixty steps of 1/60 give the loads one simulated second to answer.
        for (int f = 0; f < 60; ++f) world.step(1.0 / 60);
        // Comparing whole vectors also catches a load that never called back or one that called
        // back twice, since the lengths would differ.
        EXPECT_EQ(codes, c.codes);
    }
}

TEST_F(SimAds, AFullScreenAdPausesTheAppUntilThePlayerWatchesItToTheEnd)
{
    sdk::SimulationSettings s;
    s.autoWatchSeconds = -1;  // the test plays the player
    install(s);
    PauseProbe& p = probe();
    std::shared_ptr<sdk::RewardedAd> ad;
    std::optional<sdk::AdError> error;
    load(p, "U", ad, error);
    EXPECT_FALSE(watchCurrentAd(w)) << "nothing is up";
    ASSERT_TRUE(runUntil([&] { return ad != nullptr; }, 2));
    EXPECT_TRUE(ad->canShowAd());
    ad->setEvents(events(p));
    ad->show(onMainThread<const sdk::Reward&>(p, [this](PauseProbe&, const sdk::Reward&) { journal.push_back("reward"); }));
    // No frame has run since `show`, so the ad is used up and counted as the current one at the
    // call itself, not when the pause arrives.
    EXPECT_FALSE(ad->canShowAd());
    EXPECT_EQ(currentAd(w), AdFormat::Rewarded);
    run(1.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"pause", "impression"}));
    EXPECT_EQ(adsShown(w, AdFormat::Rewarded), 1);
    run(10.0);
    EXPECT_EQ(journal.size(), 2u) << "without a setting, the ad stays up until the player acts";

    EXPECT_TRUE(watchCurrentAd(w));
    // Checked before the next frame: the first call has already started the ending, though its
    // reward, resume and closing are not in the journal yet.
    EXPECT_FALSE(watchCurrentAd(w)) << "already ending";
    run(0.1);
    EXPECT_EQ(journal, (std::vector<std::string>{"pause", "impression", "reward", "resume", "closed"}));
    EXPECT_EQ(currentAd(w), std::nullopt);
}

TEST_F(SimAds, ClosingEarlyGivesNoRewardAndAutoplayWatchesAfterItsDelay)
{
    sdk::SimulationSettings s;
    s.autoWatchSeconds = 5;
    install(s);
    PauseProbe& p = probe();
    for (bool closeEarly : {true, false}) {
        // Both rounds share one probe and one journal, so the lines of the first round must go
        // before the second is counted.
        journal.clear();
        std::shared_ptr<sdk::RewardedAd> ad;
        std::optional<sdk::AdError> error;
        load(p, "U", ad, error);
        ASSERT_TRUE(runUntil([&] { return ad != nullptr; }, 2));
        ad->setEvents(events(p));
        ad->show(onMainThread<const sdk::Reward&>(p, [this](PauseProbe&, const sdk::Reward&) { journal.push_back("reward"); }));
        run(1.0);
        if (closeEarly) {
            EXPECT_TRUE(closeCurrentAd(w));
        }
        // The early close needs only a few frames to add its resume and closing, making 4 lines.
        // The other round reaches 1.0 + 3.9 = 4.9 seconds, just short of the 5 second delay, so it
        // still has 2.
        run(closeEarly ? 0.1 : 3.9);
        EXPECT_EQ(journal.size(), closeEarly ? 4u : 2u);
        // Takes the watched round to about 6.4 seconds, past the delay, so the reward must have
        // come by now.
        run(1.5);
        const std::vector<std::string> expected =
            closeEarly ? std::vector<std::string>{"pause", "impression", "resume", "closed"}
                       : std::vector<std::string>{"pause", "impression", "reward", "resume", "closed"};
        EXPECT_EQ(journal, expected);
    }
}

// The app is paused while the ad is up: once the pause has reached the
// scripts, no frame runs until the ad ends; the device's clock runs on and
// the first frame after it brings the reward, the resume and the closing.
TEST_F(SimAds, TheGameStandsStillWhileAFullScreenAdIsUp)
{
    sdk::SimulationSettings s;
    s.autoWatchSeconds = 5;
    install(s);
    PauseProbe& p = probe();
    std::shared_ptr<sdk::RewardedAd> ad;
    std::optional<sdk::AdError> error;
    load(p, "U", ad, error);
    ASSERT_TRUE(runUntil([&] { return ad != nullptr; }, 2));
    ad->setEvents(events(p));
    ad->show(onMainThread<const sdk::Reward&>(p, [this](PauseProbe&, const sdk::Reward&) { journal.push_back("reward"); }));
    // Stops at the first frame that writes anything; finding both lines afterwards shows that the
    // pause and the impression arrive in the same frame.
    ASSERT_TRUE(runUntil([&] { return !journal.empty(); }, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"pause", "impression"}));
    // A copy, so the values stay as they were while the world is stepped further.
    const GameTime held = w.time();
    // `run` measures device time, which goes on under the ad. If it waited on game time, this loop
    // would not end before the ad did.
    run(4.8);
    EXPECT_EQ(w.time().frameCount(), held.frameCount());
    EXPECT_EQ(w.time().time(), held.time());
    EXPECT_EQ(w.time().realtimeSinceStartup(), held.realtimeSinceStartup());
    // The margin below 4.8 absorbs rounding from adding up many steps of 1/60.
    EXPECT_GT(w.time().deviceTime(), held.deviceTime() + 4.7);
    EXPECT_EQ(journal.size(), 2u);
    ASSERT_TRUE(runUntil([&] { return journal.size() == 5; }, 0.5));
    EXPECT_EQ(journal, (std::vector<std::string>{"pause", "impression", "reward", "resume", "closed"}));
    EXPECT_EQ(w.time().frameCount(), held.frameCount() + 1) << "all three in the first frame after the ad";

    // Closed by the player, the ad holds the game only until then.
    std::shared_ptr<sdk::RewardedAd> second;
    load(p, "U", second, error);
    ASSERT_TRUE(runUntil([&] { return second != nullptr; }, 2));
    // Shown without events and with an empty reward handler, because only the frame count matters
    // from here on.
    second->show([](const sdk::Reward&) {});
    // Lets the pause reach the scripts first; until it has, frames still run and the count taken
    // next would not hold.
    run(0.5);
    const std::uint64_t frames = w.time().frameCount();
    run(1);
    EXPECT_EQ(w.time().frameCount(), frames);
    EXPECT_TRUE(closeCurrentAd(w));
    run(0.1);
    // Only an increase is asked for, since several frames fit into the tenth of a second after the
    // close.
    EXPECT_GT(w.time().frameCount(), frames);
}

TEST_F(SimAds, ASecondShowWhileAnAdIsUpFailsToShow)
{
    sdk::SimulationSettings s;
    s.autoWatchSeconds = -1;
    install(s);
    PauseProbe& p = probe();
    std::shared_ptr<sdk::InterstitialAd> a, b;
    std::optional<sdk::AdError> error;
    load(p, "U", a, error);
    load(p, "U", b, error);
    ASSERT_TRUE(runUntil([&] { return a && b; }, 2));
    a->setEvents(events(p));
    b->setEvents(events(p));
    // Both ads are shown with no frame between them, so the second is refused while the first is
    // up but has not yet paused the app. That is why the failure comes ahead of the pause in the
    // journal.
    a->show();
    b->show();
    run(0.5);
    EXPECT_EQ(journal, (std::vector<std::string>{"failed Another full-screen ad is showing", "pause", "impression"}));
    EXPECT_TRUE(b->canShowAd()) << "b was not used up";
}

TEST_F(SimAds, BannersAreOnScreenOnceLoadedUnlessHiddenOrDestroyed)
{
    install();
    PauseProbe& p = probe();
    int loaded = 0;
    auto view = ads().createBanner("B", sdk::AdSize::standard(), sdk::AdPosition::Top);
    view->setEvents(onMainThread<>(p, [&](PauseProbe&) { ++loaded; }), nullptr);
    view->loadAd({});
    // `loadAd` only starts the load, so the banner cannot be on screen before a frame has run.
    EXPECT_FALSE(ads().onScreen(*view));
    run(1.0);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(ads().onScreen(*view));
    view->hide();
    EXPECT_FALSE(ads().onScreen(*view));
    view->show();
    EXPECT_TRUE(ads().onScreen(*view));

    auto gone = ads().createBanner("B", sdk::AdSize::standard(), sdk::AdPosition::Top);
    gone->setEvents(onMainThread<>(p, [&](PauseProbe&) { ++loaded; }), nullptr);
    gone->loadAd({});
    // Destroyed before any frame runs, while its load is still pending; the late result must then
    // be dropped and not raise `loaded` to 2.
    gone->destroy();
    run(1.0);
    EXPECT_EQ(loaded, 1) << "a destroyed view reports nothing";
    // Hiding the first view and showing it again does not count as another banner shown, and the
    // destroyed one is not counted at all.
    EXPECT_EQ(adsShown(w, AdFormat::Banner), 1);
}

TEST_F(SimAds, TheWorldsServicesBackTheHostAndOfflineTurnsTheirNetworkOff)
{
    // The services must be in the world before `install`, which picks its host by what it finds
    // there.
    w.addSystem<Device>(2047, NetworkReachability::ReachableViaLocalAreaNetwork);
    w.addSystem<Application>(w, true);
    sdk::SimulationSettings s;
    s.ads = sdk::AdFill::Offline;
    install(s);
    EXPECT_EQ(w.system<Device>()->network(), NetworkReachability::NotReachable);
    EXPECT_EQ(sdk::SdkHub::host(w).memoryMB(), 2047);
    EXPECT_FALSE(sdk::SdkHub::host(w).networkReachable());
    probe();
    // The same value is set twice with no frame in between: the notification goes out during the
    // call, and the repeat adds nothing.
    sdk::SdkHub::host(w).setAppPaused(true);
    sdk::SdkHub::host(w).setAppPaused(true);
    EXPECT_TRUE(w.system<Application>()->isPaused());
    EXPECT_EQ(journal, std::vector<std::string>{"pause"}) << "notified on a change only";
}

// ---- with the manager ----

struct Session {
    std::vector<std::string> trace;  // "frame: what changed"
    int rewardsApplied = 0;
    // Stays true if no reward ever runs, so it means something only together with
    // `rewardsApplied`.
    bool rewardOnMainThread = true;
    int appOpenShown = 0;
    int interstitialsShown = 0;
    std::vector<std::string> pauses;
};

// A headless launch: consent, initialisation, an interstitial at a
// transition, a rewarded interstitial for a garage unlock (watched by the
// autoplay), then a trip to the home screen and back.
Session playSession()
{
    // Declared before the world so that it outlives it: the probe keeps a pointer to `pauses`.
    Session out;
    World w;
    TempDir dir;
    sdk::SimulationSettings settings;
    settings.autoWatchSeconds = 3;
    sdk::SdkHub& hub = sdk::installSdks(w, settings, dir.path(), std::make_unique<sdk::StandaloneHost>(w));
    sdk::SdkHost& host = hub.host();
    const auto mainThread = std::this_thread::get_id();
    RewardDispatch::setGroup(RewardGroup::CustomizationUnlocks,
                             {{"Bus01FlagReward", [] { return true; }, nullptr,
                               [&] {
                                   ++out.rewardsApplied;
                                   out.rewardOnMainThread = std::this_thread::get_id() == mainThread;
                               },
                               nullptr}});

    ObjRef root = w.createObject("Ads");
    // The manager's settings and the probe's journal are filled in before the batch closes. A
    // pause reaching the probe with its journal still null would dereference a null pointer.
    w.beginBatch();
    auto& m = root->addComponent<AdsManager>();
    m.ShowTestAds = true;
    m.showAppOpenAd = true;
    auto& probe = root->addComponent<PauseProbe>();
    probe.journal = &out.pauses;
    root->addComponent<ConsentManager>();
    w.endBatch();

    std::string last;
    // `f` counts steps, 2400 of them or 40 seconds, and not the world's frames, which stand still
    // under an ad. The actions fall at seconds 5, 8, 15, 25 and 26; an ad put up at 8 and watched
    // for 3 seconds is gone well before the one at 15.
    for (int f = 1; f <= 60 * 40; ++f) {
        if (f == 60 * 5) m.showBannerTop();
        if (f == 60 * 8) m.showInterstitial();
        if (f == 60 * 15) m.ShowRewardedInterstitial();
        if (f == 60 * 25) host.setAppPaused(true);
        if (f == 60 * 26) host.setAppPaused(false);
        w.step(1.0 / 60);
        // Pointers are reduced to whether they are null. Addresses would differ from run to run
        // and break the comparison of two traces.
        std::string now = fmt::format(
            "showing {} background {} appOpen {} slots {}{}{}{}{} video {} ri {} banner {}", m.isAdAlreadyShowing,
            m.wentToBackground, m.isShowingAppOpenAd, m.interstitialAd(0) != nullptr, m.interstitialAd(1) != nullptr,
            m.interstitialAd(2) != nullptr, m.interstitialAd(3) != nullptr, m.interstitialAd(4) != nullptr,
            m.video() != nullptr, m.rewardedInterstitial() != nullptr, bannerShowing(w, "Top").value_or(false));
        // Only changes are kept, each with its step number, so two equal traces agree in timing as
        // well as in state.
        if (now != last) out.trace.push_back(fmt::format("{}: {}", f, now));
        last = now;
    }
    out.appOpenShown = adsShown(w, AdFormat::AppOpen);
    out.interstitialsShown = adsShown(w, AdFormat::Interstitial);
    // The reward handler captures locals of this function by reference, and the dispatcher is not
    // part of the world, so the handler must be dropped before they go out of scope.
    RewardDispatch::clearAll();
    return out;
}

// Used for its set-up, which registers the ad types and clears the log and rewards; the session
// runs in its own world, not the fixture's.
class SimSession : public SimFixture {};

TEST_F(SimSession, AHeadlessLaunchRunsEveryFormatAndRepeatsExactly)
{
    const Session first = playSession();
    EXPECT_EQ(first.interstitialsShown, 1);
    EXPECT_EQ(first.rewardsApplied, 1);
    EXPECT_TRUE(first.rewardOnMainThread);
    EXPECT_EQ(first.appOpenShown, 1) << "only the trip home shows an app-open ad, not the two full-screen ads";
    // Four pairs: the interstitial, the rewarded interstitial, the trip to the home screen, and
    // the app-open ad shown on return.
    EXPECT_EQ(first.pauses, (std::vector<std::string>{"pause", "resume", "pause", "resume", "pause", "resume",
                                                      "pause", "resume"}));
    EXPECT_EQ(Log::get().errorCount(), 0u);

    const Session second = playSession();
    EXPECT_EQ(second.trace, first.trace);
}

}  // namespace
