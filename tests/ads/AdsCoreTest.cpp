// The manager's singleton, low-memory gate, id fill-ins, unit choice and
// staggered first loads.
#include "FakeAdsSdk.h"

using namespace bw;
using namespace bw::test;

namespace {

using Ids = std::vector<std::optional<std::string>>;
// Held as std::string so that the constants can sit beside plain ids in an Ids list and be
// compared with what the fake recorded.
const std::string kTestBanner(AdsManager::TestBannerUnitId);
const std::string kTestInter(AdsManager::TestInterstitialUnitId);

class AdsCore : public AdsFixture {};

// The singleton rule over a scene change: the manager that came first stays the instance and keeps
// its loaded banner, while a later copy goes within a frame. Only the copy's own object is
// destroyed, not the Menu object above it, which has to leave with its scene.
TEST_F(AdsCore, ASecondManagerDestroysItselfAndTheFirstKeepsItsAds)
{
    AdsManager& first = makeManager({}, "Ads");
    first.showBannerTopLeft();
    // Calls the handler the manager gave the banner. The banner counts as loaded only after the
    // frame that follows.
    ads->banners[0]->loaded();
    frame();
    EXPECT_EQ(AdsManager::instance, &first);

    // The next scene brings its own copy.
    w.unloadScene();
    ASSERT_TRUE(first.object().alive()) << "the manager survives scene loads";
    ObjRef menu = w.createObject("Menu");
    // The copy sits under a parent, so the checks below can tell apart the end of the copy and the
    // end of the scene that brought it.
    ObjRef secondObject = w.createObject("Ads", menu);
    secondObject->addComponent<AdsManager>();
    frame();
    EXPECT_FALSE(secondObject.alive());
    EXPECT_EQ(AdsManager::instance, &first);
    EXPECT_TRUE(first.banner(AdsManager::BannerSlot::TopLeft).loaded);
    EXPECT_EQ(first.minRamSize, 2048);
    w.unloadScene();
    EXPECT_FALSE(menu.alive()) << "the copy's scene is not kept alive";
    EXPECT_TRUE(first.object().alive());
}

// The gate closes only when the switch is on and memory is strictly below 2048 MB: 2047 with the
// switch on is closed, 2048 is open, and 2047 with the switch off is open. Each case then goes
// through initialisation, loading and showing, since a closed gate has to stop all of them.
TEST_F(AdsCore, LowMemoryGate)
{
    struct Case {
        int memory;
        bool stopOnLowEnd;
        bool adsRun;
    };
    for (Case c : {Case{2047, true, false}, Case{2048, true, true}, Case{2047, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.memory << " MB, switch " << c.stopOnLowEnd);
        World world;
        auto fake = std::make_unique<FakeAdsSdk>(world);
        // Taken before the unique_ptr is moved into the hub, which owns the fake from then on. The
        // reference holds as long as this case's world.
        FakeAdsSdk& sdk = *fake;
        // Each case needs its own world because the host's memory is fixed when the hub is built,
        // and the fixture's host has 4096 MB.
        world.addSystem<sdk::SdkHub>(world, std::make_unique<sdk::StandaloneHost>(world, c.memory), std::move(fake), nullptr,
                                     nullptr);
        ObjRef o = world.createObject("Ads");
        world.beginBatch();
        auto& m = o->addComponent<AdsManager>();
        m.StopShowingAdsOnLowEndDevices = c.stopOnLowEnd;
        m.ShowTestAds = true;
        // If 4096 were kept, the 2048 MB case would be gated and its adsRun expectation would
        // fail.
        m.minRamSize = 4096;  // creation sets 2048 whatever the scene says
        world.endBatch();

        EXPECT_EQ(m.deviceRam, static_cast<float>(c.memory));
        EXPECT_EQ(m.gateClosed(), !c.adsRun);
        m.InitializeAds();
        // Fatal on a mismatch, because the next line indexes inits[0].
        ASSERT_EQ(sdk.inits.size(), c.adsRun ? 1u : 0u);
        if (c.adsRun) sdk.inits[0](sdk::InitStatus{});
        // Seven seconds outlast the staggered first loads, the last of which, the rewarded
        // interstitial, comes 6 s after completion. With the gate closed there is nothing to
        // answer below and the ready check stays false.
        for (int i = 0; i < 60 * 7; ++i) world.step(1.0 / 60);
        sdk.answerAll(AdFormat::RewardedInterstitial);
        world.step(1.0 / 60);
        EXPECT_EQ(m.checkIfRewardedInterstitialIsLoaded(), c.adsRun);

        // Counted after the first loads, so the sum further down covers only what the four calls
        // below add.
        const std::size_t loadsBefore = sdk.loads.size();
        m.showBannerTopLeft();
        m.showInterstitial();
        m.ShowRewardedVideoAd();
        m.LoadAppOpenAd();
        // The interstitial fallback schedules its loads rather than making them at once, so they
        // need frames to appear.
        for (int i = 0; i < 60 * 3; ++i) world.step(1.0 / 60);
        if (!c.adsRun) {
            EXPECT_TRUE(sdk.banners.empty());
            EXPECT_TRUE(sdk.loads.empty()) << "no advertisement of any format is ever requested";
            // Hides are not gated: they only clear flags.
            m.hideTopLeftBanner();
            EXPECT_FALSE(m.banner(AdsManager::BannerSlot::TopLeft).showing);
        } else {
            EXPECT_EQ(sdk.banners.size(), 1u);
            EXPECT_EQ(sdk.loads.size(), loadsBefore + 2 + 5) << "video, app-open and the five interstitial slots";
        }
    }
}

// InitializeAds replaces unusable ids before the SDK has answered: no frame runs between the call
// and the checks. For interstitials and the three single ids a missing value is filled as well as
// an empty one, while the banner list is stricter. The app-open id gets its own fallback constant,
// not the test unit used when test ads are on.
TEST_F(AdsCore, FillInsAtInitialisation)
{
    AdsManager& m = makeManager([](AdsManager& a) {
        a.bannerIds = List<std::optional<std::string>>(Ids{"", "X"});
        a.interstitialIds = List<std::optional<std::string>>(Ids{"", std::nullopt, "I2"});
        a.rewardedInterstitialID = std::nullopt;
        a.rewardedVideoID = "";
        a.appOpenAdID = "";
    });
    m.InitializeAds();
    EXPECT_EQ(m.bannerIds.items(), (Ids{kTestBanner, "X"}));
    EXPECT_EQ(m.interstitialIds.items(), (Ids{kTestInter, kTestInter, "I2"}));
    EXPECT_EQ(m.rewardedInterstitialID, std::string(AdsManager::TestRewardedInterstitialUnitId));
    EXPECT_EQ(m.rewardedVideoID, std::string(AdsManager::TestRewardedUnitId));
    EXPECT_EQ(m.appOpenAdID, std::string(AdsManager::FallbackAppOpenUnitId));

    // Only an empty first banner entry is filled: a missing one stays missing, later ones stay.
    struct Case {
        Ids before, after;
    };
    // In turn: an empty list gains no entry; a missing first entry is not an empty one, and the
    // empty second entry is not first; a configured first entry stays and does not pass the fill
    // on to the second.
    for (const Case& c : {Case{{}, {}}, Case{{std::nullopt, ""}, {std::nullopt, ""}}, Case{{"A", ""}, {"A", ""}}}) {
        AdsManager* a = nullptr;
        World world;
        world.addSystem<sdk::SdkHub>(world, std::make_unique<sdk::StandaloneHost>(world, 4096), std::make_unique<FakeAdsSdk>(world),
                                     nullptr, nullptr);
        ObjRef o = world.createObject("Ads");
        a = &o->addComponent<AdsManager>();
        // Set after creation and without a batch, which is enough here because the ids are only
        // filled in by InitializeAds on the next line.
        a->bannerIds = List<std::optional<std::string>>(c.before);
        a->InitializeAds();
        EXPECT_EQ(a->bannerIds.items(), c.after);
    }
}

// The difference between "" and null has to survive loading, because the banner fill-in treats the
// two differently. A value of the wrong kind, such as the number 3, is an error and is not turned
// into text.
TEST_F(AdsCore, SceneFilesTellAnEmptyIdFromAMissingOne)
{
    // The field readers require a context for object references. These fields hold only strings,
    // so a stub that resolves everything to a null reference will do.
    struct NoObjects : LoadContext {
        ObjRef resolveObject(const json&) override { return {}; }
    } ctx;
    AdsManager& m = makeManager();
    const ComponentType& type = m.type();
    type.findField("bannerIds")->read(&m, json::parse(R"(["", null, "X"])"), ctx);
    type.findField("appOpenAdID")->read(&m, json(nullptr), ctx);
    EXPECT_EQ(m.bannerIds.items(), (Ids{"", std::nullopt, "X"}));
    EXPECT_EQ(m.appOpenAdID, std::nullopt);
    EXPECT_THROW(type.findField("rewardedVideoID")->read(&m, json(3), ctx), BindError);
}

// Measures each first load against the frame that delivered the SDK's completion, not against the
// InitializeAds call. The two seconds spent waiting before the answer would show up in every
// offset if the wrong start were used.
TEST_F(AdsCore, FirstLoadsAreStaggeredFromTheSdksCompletion)
{
    AdsManager& m = makeManager([](AdsManager& a) {
        a.showAppOpenAd = true;
        a.interstitialIds = List<std::optional<std::string>>(Ids{"I0", "I1"});
        a.rewardedVideoID = "V";
        a.rewardedInterstitialID = "RI";
        a.appOpenAdID = "AO";
    });
    m.InitializeAds();
    run(2.0);
    EXPECT_TRUE(ads->loads.empty()) << "nothing loads before the SDK reports completion";
    const double t0 = w.time().time();
    ads->inits[0](sdk::InitStatus{});
    frame();  // delivers the completion
    // Read after the frame, so it is the time at which the manager learns of the completion. The
    // app-open request carries this same time, hence its offset of 0.
    const double done = w.time().time();
    run(7.0);

    std::vector<std::pair<std::string, double>> got;
    for (const FakeLoad& l : ads->loads) got.emplace_back(l.unit, l.at - done);
    // Fatal on a mismatch, because the loop below reads up to got[4].
    ASSERT_EQ(got.size(), 5u) << "two interstitial units configured: slots 2 to 4 never load";
    EXPECT_EQ(got[0].first, "AO");
    EXPECT_NEAR(got[0].second, 0, 1e-9);
    const std::vector<std::pair<std::string, double>> expected{{"I0", 0.5}, {"I1", 1.0}, {"V", 5.0}, {"RI", 6.0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i + 1].first, expected[i].first);
        // A delay ends on a frame, so a load due at 0.5 s may be stamped up to 1/60 s away from
        // it. The tiny extra term absorbs rounding.
        EXPECT_NEAR(got[i + 1].second, expected[i].second, 1.0 / 60 + 1e-9);
    }
    EXPECT_GT(done, t0);
}

// With test ads off, configured ids are used and empty ones take their fallbacks, so the empty
// video id still yields the test rewarded unit. With test ads on, configured ids are ignored and
// all five interstitial slots load, although only two ids are configured.
TEST_F(AdsCore, UnitChoiceFollowsTheTestSwitch)
{
    struct Case {
        bool testAds;
        std::vector<std::string> interstitials;
        std::string video, rewardedInterstitial, appOpen;
    };
    const Case cases[] = {
        {false, {"I0", "I1"}, std::string(AdsManager::TestRewardedUnitId), "RI",
         std::string(AdsManager::FallbackAppOpenUnitId)},
        {true, std::vector<std::string>(5, kTestInter), std::string(AdsManager::TestRewardedUnitId),
         std::string(AdsManager::TestRewardedInterstitialUnitId), std::string(AdsManager::TestAppOpenUnitId)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.testAds ? "test ads on" : "test ads off");
        // The fake records for the whole fixture, so the first case's requests would otherwise be
        // counted in the second.
        ads->loads.clear();
        ads->inits.clear();
        AdsManager& m = makeManager([&](AdsManager& a) {
            a.ShowTestAds = c.testAds;
            a.showAppOpenAd = true;
            a.interstitialIds = List<std::optional<std::string>>(Ids{"I0", "I1"});
            a.rewardedVideoID = "";
            a.rewardedInterstitialID = "RI";
            a.appOpenAdID = "";
        });
        initialise(m);
        run(7.0);
        EXPECT_EQ(ads->unitsOf(AdFormat::Interstitial), c.interstitials);
        EXPECT_EQ(ads->unitsOf(AdFormat::Rewarded), std::vector<std::string>{c.video});
        EXPECT_EQ(ads->unitsOf(AdFormat::RewardedInterstitial), std::vector<std::string>{c.rewardedInterstitial});
        EXPECT_EQ(ads->unitsOf(AdFormat::AppOpen), std::vector<std::string>{c.appOpen});
        // Without this the next makeManager would create a second manager, which destroys itself
        // in favour of the first.
        w.destroyImmediate(m.object());
    }
}

// The fill-in belongs to InitializeAds, which is not called here, so the empty id reaches the SDK
// as it stands. One configured entry gives one request.
TEST_F(AdsCore, ALoadBeforeInitialisationUsesTheConfiguredIdUnchanged)
{
    AdsManager& m = makeManager([](AdsManager& a) { a.interstitialIds = List<std::optional<std::string>>(Ids{""}); });
    m.showInterstitial();  // nothing ready: the fallback schedules the loads
    run(3.0);
    EXPECT_EQ(ads->unitsOf(AdFormat::Interstitial), std::vector<std::string>{""});
}

// The repeated call must neither reach the SDK again nor schedule a second round of loads. Over 7
// s the counts stay at one round: five test interstitials, one video and one rewarded
// interstitial.
TEST_F(AdsCore, ASecondInitialisationDoesNothing)
{
    AdsManager& m = makeManager([](AdsManager& a) { a.ShowTestAds = true; });
    initialise(m);
    m.InitializeAds();
    EXPECT_EQ(ads->inits.size(), 1u);
    run(7.0);
    EXPECT_EQ(ads->of(AdFormat::Interstitial).size(), 5u);
    EXPECT_EQ(ads->of(AdFormat::Rewarded).size(), 1u);
    EXPECT_EQ(ads->of(AdFormat::RewardedInterstitial).size(), 1u);
}

// The SDK may answer after the manager has gone. The fake still holds the completion callback, so
// calling it must start no loads, log no error and not touch the destroyed component.
TEST_F(AdsCore, CallbacksForADestroyedManagerAreDropped)
{
    AdsManager& m = makeManager([](AdsManager& a) { a.ShowTestAds = true; });
    m.InitializeAds();
    w.destroyImmediate(m.object());
    EXPECT_EQ(AdsManager::instance, nullptr);
    ads->inits[0](sdk::InitStatus{});
    run(7.0);
    EXPECT_TRUE(ads->loads.empty());
    EXPECT_EQ(Log::get().errorCount(), 0u);
}

}  // namespace
