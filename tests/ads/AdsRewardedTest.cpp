// Rewarded video and rewarded interstitial: loads, checks, shows, and the
// reward dispatch with its pending-reward table.
#include "FakeAdsSdk.h"

#include "app/GameSession.h"
#include "platform/store/PreferenceStore.h"

using namespace bw;
using namespace bw::test;

namespace {

// Starts a manager with one id for each rewarded format and leaves its first requests open, so
// that every test decides when and how they are answered.
class AdsRewarded : public AdsFixture {
protected:
    AdsManager* m = nullptr;

    void start()
    {
        m = &makeManager([](AdsManager& a) {
            a.rewardedVideoID = "V";
            a.rewardedInterstitialID = "RI";
        });
        initialise(*m);
        // The video is requested 5 s after completion and the rewarded interstitial 6 s after, so
        // 6.5 s leaves one open request of each.
        run(6.5);
    }
    std::shared_ptr<FakeRewardedInterstitial> deliverRewardedInterstitial()
    {
        // Answers all open requests, then runs the frame in which the manager receives them. The
        // newest ad is returned, or null when nothing was open.
        auto got = ads->answerAll<FakeRewardedInterstitial>(AdFormat::RewardedInterstitial);
        frame();
        return got.empty() ? nullptr : got.back();
    }
    std::shared_ptr<FakeRewarded> deliverVideo()
    {
        auto got = ads->answerAll<FakeRewarded>(AdFormat::Rewarded);
        frame();
        return got.empty() ? nullptr : got.back();
    }
};

// A show request without an ad is turned into a load and then forgotten: the ad that arrives stays
// unshown until asked for again. The ready check for this format only looks and never requests,
// unlike the video's check.
TEST_F(AdsRewarded, ShowingBeforeAnAdIsReadyLoadsInsteadAndALaterShowWorks)
{
    start();
    ads->answerAll(AdFormat::RewardedInterstitial, false);  // the first load fails
    frame();
    EXPECT_FALSE(m->checkIfRewardedInterstitialIsLoaded());
    const std::size_t before = ads->of(AdFormat::RewardedInterstitial).size();
    EXPECT_FALSE(m->checkIfRewardedInterstitialIsLoaded());
    EXPECT_EQ(ads->of(AdFormat::RewardedInterstitial).size(), before) << "the check starts no load";

    m->ShowRewardedInterstitial();
    // No frame has run since the call, so the request was made inside it.
    EXPECT_EQ(ads->of(AdFormat::RewardedInterstitial).size(), before + 1);
    auto ad = deliverRewardedInterstitial();
    EXPECT_EQ(ad->shows, 0) << "the dropped request shows nothing later";
    EXPECT_TRUE(m->checkIfRewardedInterstitialIsLoaded());
    m->ShowRewardedInterstitial();
    EXPECT_EQ(ad->shows, 1);
}

// Earning the reward does not apply it directly; the dispatch runs on a timer started when the
// callback is delivered. After 0.95 s nothing is applied, and after a further 0.1 s, 1.05 s in
// all, it has run exactly once.
TEST_F(AdsRewarded, TheRewardRunsTheDispatchOneSecondLater)
{
    int applied = 0;
    bool requested = true;
    // The entry asks whether the reward is requested, has no condition on being still valid,
    // applies by counting, and clears nothing. The request therefore stays true, and a second run
    // of the dispatch would raise the count to 2.
    RewardDispatch::setGroup(RewardGroup::BusPurchase,
                             {{"Bus", [&] { return requested; }, nullptr, [&] { ++applied; }, nullptr}});
    start();
    auto ad = deliverRewardedInterstitial();
    m->ShowRewardedInterstitial();
    ad->impression();
    ad->earn();
    frame();
    EXPECT_TRUE(m->isAdAlreadyShowing);
    run(0.95);
    EXPECT_EQ(applied, 0);
    run(0.1);
    EXPECT_EQ(applied, 1);
}

// Closing resets both flags and requests the next ad in the frame that delivers the event. Until
// that request is answered the check is false, because the shown ad cannot be used again.
TEST_F(AdsRewarded, ClosingReloadsAtOnceAndTheCheckWaitsForTheNewAd)
{
    start();
    auto ad = deliverRewardedInterstitial();
    m->ShowRewardedInterstitial();
    ad->impression();
    // Set by hand to stand for the app losing focus under the ad, so that the reset on closing can
    // be seen.
    m->wentToBackground = true;
    frame();
    const std::size_t before = ads->of(AdFormat::RewardedInterstitial).size();
    ad->close();
    frame();
    EXPECT_FALSE(m->isAdAlreadyShowing);
    EXPECT_FALSE(m->wentToBackground);
    EXPECT_EQ(ads->of(AdFormat::RewardedInterstitial).size(), before + 1);
    EXPECT_FALSE(m->checkIfRewardedInterstitialIsLoaded());
    deliverRewardedInterstitial();
    EXPECT_TRUE(m->checkIfRewardedInterstitialIsLoaded());
}

// Earning through the video does not run the dispatch, even with a request waiting. The 2 s wait
// goes well past the 1 s delay that the rewarded interstitial uses.
TEST_F(AdsRewarded, TheVideoShowsWithoutApplyingAnyReward)
{
    int applied = 0;
    RewardDispatch::setGroup(RewardGroup::BusPurchase, {{"Bus", [] { return true; }, nullptr, [&] { ++applied; }, nullptr}});
    start();
    EXPECT_FALSE(m->CheckIfRewardedVideoIsReady());
    auto video = deliverVideo();
    // Still a single request, so the check made before the ad arrived did not start another.
    EXPECT_EQ(ads->unitsOf(AdFormat::Rewarded), std::vector<std::string>{"V"});
    EXPECT_TRUE(m->CheckIfRewardedVideoIsReady());
    m->ShowRewardedVideoAd();
    EXPECT_EQ(video->shows, 1);
    video->earn();
    run(2.0);
    EXPECT_EQ(applied, 0);

    // Held but no longer ready: the check starts a load.
    const std::size_t before = ads->of(AdFormat::Rewarded).size();
    // Showing made the fake's canShowAd false while the manager still holds the ad, and that is
    // the state in which this check requests a new one.
    EXPECT_FALSE(m->CheckIfRewardedVideoIsReady());
    EXPECT_EQ(ads->of(AdFormat::Rewarded).size(), before + 1);
}

// Goes through the three states of the combined show: only the rewarded interstitial ready, the
// video ready, and neither ready.
TEST_F(AdsRewarded, TheCombinedOperationsPreferTheVideo)
{
    start();
    auto interstitial = deliverRewardedInterstitial();
    EXPECT_TRUE(m->CheckIfRewardVideoRewardInterIsLoaded()) << "the rewarded interstitial counts";
    // No video yet: show the rewarded interstitial and load a video.
    const std::size_t videos = ads->of(AdFormat::Rewarded).size();
    m->ShowRewardVideoRewardInter();
    EXPECT_EQ(interstitial->shows, 1);
    EXPECT_EQ(ads->of(AdFormat::Rewarded).size(), videos + 1);
    // Two video requests are open now, the first load and the one just made. Both are answered and
    // the later ad is returned, which is the one the manager holds and shows.
    auto video = deliverVideo();
    m->ShowRewardVideoRewardInter();
    EXPECT_EQ(video->shows, 1);
    // Neither ready: a video load now and a rewarded-interstitial load 1 s later.
    const std::size_t ri = ads->of(AdFormat::RewardedInterstitial).size();
    // Both ads have been shown by now, so neither is ready and both formats must be requested
    // again.
    m->ShowRewardVideoRewardInter();
    EXPECT_EQ(ads->of(AdFormat::RewardedInterstitial).size(), ri);
    run(1.05);
    EXPECT_EQ(ads->of(AdFormat::RewardedInterstitial).size(), ri + 1);
}

// ---- the dispatch ----

class Dispatch : public ::testing::Test {
protected:
    // The groups are kept statically, so entries left by another test, whose lambdas refer to its
    // dead locals, must be cleared before and after.
    void SetUp() override { RewardDispatch::clearAll(); }
    void TearDown() override { RewardDispatch::clearAll(); }
};

// The order of the walk comes from the group, not from registration. A requested entry whose
// condition is false is not applied, but its request is still cleared, so it cannot come back
// later or hold up mat2 and bus behind it.
TEST_F(Dispatch, WalksTheGroupsInOrderGrantsEachRequestOnceAndDropsStaleOnes)
{
    std::vector<std::string> log;
    bool mat1 = true, mat2 = true, bus = true;
    bool miniBusSceneLoaded = false;
    // The flags and the log are captured by reference so that the test sees the changes, while the
    // name is copied because the parameter ends with the call. A null live pointer gives an entry
    // without a condition.
    auto entry = [&](std::string name, bool& flag, bool* live) {
        return PendingReward{name, [&flag] { return flag; },
                             live ? std::function<bool()>([live] { return *live; }) : nullptr,
                             [&log, name] { log.push_back(name); }, [&flag] { flag = false; }};
    };
    // Registered out of order: the groups still run mini-bus, bus, customization.
    RewardDispatch::setGroup(RewardGroup::BusPurchase, {entry("bus", bus, nullptr)});
    RewardDispatch::setGroup(RewardGroup::MiniBusOffers,
                             {entry("mat1", mat1, &miniBusSceneLoaded), entry("mat2", mat2, nullptr)});
    EXPECT_EQ(RewardDispatch::names(), (std::vector<std::string>{"mat1", "mat2", "bus"}));

    RewardDispatch::run();
    EXPECT_EQ(log, (std::vector<std::string>{"mat2", "bus"})) << "mat1's scene is gone: dropped, not blocking";
    EXPECT_FALSE(mat1);
    RewardDispatch::run();
    EXPECT_EQ(log.size(), 2u) << "granted requests are consumed";
}

// The second entry works on a destroyed object and fails. The walk stops there, across groups as
// well, so "later" never runs, while "first" keeps its effect. The failure neither leaves run()
// nor writes a log line.
TEST_F(Dispatch, AFailingStepEndsTheWalkSilentlyKeepingEarlierSteps)
{
    Log::get().setEcho(false);
    // This fixture does not reset the log, so lines from earlier tests would break the count at
    // the end.
    Log::get().clear();
    World w;
    ObjRef gone = w.createObject("Gate");
    w.destroyImmediate(gone);
    std::vector<std::string> log;
    RewardDispatch::setGroup(RewardGroup::MiniBusOffers,
                             {{"first", [] { return true; }, nullptr, [&] { log.push_back("first"); }, nullptr},
                              {"gate", [] { return true; }, nullptr, [&] { gone->setActive(true); }, nullptr}});
    RewardDispatch::setGroup(RewardGroup::CustomizationUnlocks,
                             {{"later", [] { return true; }, nullptr, [&] { log.push_back("later"); }, nullptr}});
    EXPECT_NO_THROW(RewardDispatch::run());
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_EQ(Log::get().lines().size(), 0u);
}

// Runs real unlock rows against a session with a preference store. An applied row sets its prices
// to 0, hides its locks, stores 1 under its key and leaves only the select button of its three
// active.
TEST_F(Dispatch, AnUnlockZeroesItsPricesHidesItsLocksAndSwapsTheButtons)
{
    // Declared before the session so that it is destroyed after it, and the directory is still
    // there while the session shuts down.
    TempDir dir;
    GameSession session(dir.path());
    World& w = session.world();
    PreferenceStore* store = &session.store();
    auto obj = [&](const char* name, bool active) {
        ObjRef o = w.createObject(name);
        o->setActive(active);
        return o;
    };
    struct Group {
        List<int> prices;
        ObjList locks;
        const char* key;
        ObjRef adButton, buyButton, selectButton;
    };
    Group flags{{100, 200}, {obj("L1", true), obj("L2", true)}, "Bus01UnlockFlags",
                obj("Ad1", true), obj("Buy1", true), obj("Sel1", false)};
    Group paint{{300}, {obj("L3", true)}, "Bus02UnlockColor", obj("Ad2", true), obj("Buy2", true), obj("Sel2", false)};
    bool bus01FlagReward = true, bus02PaintReward = true, bus03PaintReward = false;
    // The row refers to its group and flag instead of copying them, so the prices are zeroed in
    // the test's own objects. Both must outlive the run.
    auto row = [&w](Group& g, bool& flag) {
        return PendingReward{g.key, [&flag] { return flag; }, nullptr,
                             [&g, &w] {
                                 applyRewardUnlock(PreferenceStore::of(w), g.prices, g.locks, g.key, g.adButton,
                                                   g.buyButton, g.selectButton);
                             },
                             nullptr};
    };
    // Its object references are null and are never followed, because its flag is false. The check
    // for a missing key at the end relies on this row.
    Group bus3{{}, {}, "Bus03UnlockColor", {}, {}, {}};
    RewardDispatch::setGroup(RewardGroup::CustomizationUnlocks,
                             {row(flags, bus01FlagReward), row(paint, bus02PaintReward), row(bus3, bus03PaintReward)});
    RewardDispatch::run();

    for (Group* g : {&flags, &paint}) {
        for (int p : g->prices) EXPECT_EQ(p, 0);
        for (ObjRef l : g->locks) EXPECT_FALSE(l->activeSelf());
        EXPECT_EQ(store->getInt(g->key), 1);
        EXPECT_FALSE(g->adButton->activeSelf());
        EXPECT_FALSE(g->buyButton->activeSelf());
        EXPECT_TRUE(g->selectButton->activeSelf());
    }
    EXPECT_FALSE(store->hasKey("Bus03UnlockColor")) << "a row not asked for is left alone";
}

}  // namespace
