// The five interstitial slots: which one shows, and the reloads after it.
#include "FakeAdsSdk.h"

using namespace bw;
using namespace bw::test;

namespace {

using Ids = std::vector<std::optional<std::string>>;

// Follows the five interstitial slots through load, show, close and reload. start() initialises a
// manager, answers each slot's first request as loaded or failed, and clears the request log, so
// what a test then sees was caused by its own calls. A show takes the lowest ready slot and sets
// off timed requests for all configured slots. Events fired on the fakes take effect only after
// frame().
class AdsInterstitial : public AdsFixture {
protected:
    // Null until start() has run.
    AdsManager* m = nullptr;
    // Entry k belongs to slot k, as first loads go out in slot order. Sharing ownership lets a
    // test inspect an ad, or fire its events, after its slot has dropped it.
    std::vector<std::shared_ptr<FakeInterstitial>> slotAds;

    // Initialised with five units I0..I4, each slot loaded (or not, by mask).
    void start(std::vector<bool> fill = std::vector<bool>(5, true))
    {
        m = &makeManager([](AdsManager& a) {
            a.interstitialIds = List<std::optional<std::string>>(Ids{"I0", "I1", "I2", "I3", "I4"});
        });
        initialise(*m);
        // Slot 4 is requested 2.5 seconds after completion, so by 3 seconds all five requests
        // exist.
        run(3.0);
        auto loads = ads->of(AdFormat::Interstitial);
        ASSERT_EQ(loads.size(), 5u);
        for (std::size_t k = 0; k < 5; ++k) slotAds.push_back(ads->answer<FakeInterstitial>(*loads[k], fill[k]));
        frame();
        ads->loads.clear();
    }
    // Times are relative to t0, normally the moment of the show.
    std::vector<std::pair<std::string, double>> requestsSince(double t0)
    {
        std::vector<std::pair<std::string, double>> out;
        for (FakeLoad* l : ads->of(AdFormat::Interstitial)) out.emplace_back(l->unit, l->at - t0);
        return out;
    }
};

// Slot k is requested 0.5 * (k + 1) seconds after the show, so I0 comes at 0.5 and I4 at 2.5, with
// one frame of leeway.
void expectStaggered(const std::vector<std::pair<std::string, double>>& got)
{
    ASSERT_EQ(got.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(got[k].first, "I" + std::to_string(k));
        EXPECT_NEAR(got[k].second, 0.5 * static_cast<double>(k + 1), 1.0 / 60 + 1e-9);
    }
}

TEST_F(AdsInterstitial, AllReadyShowsSlotZeroOnlyAndRequestsEverySlotAgain)
{
    start();
    const double t0 = w.time().time();
    m->showInterstitial();
    EXPECT_EQ(slotAds[0]->shows, 1);
    for (std::size_t k = 1; k < 5; ++k) EXPECT_EQ(slotAds[k]->shows, 0);
    run(3.0);
    expectStaggered(requestsSince(t0));
    for (const auto& ad : slotAds) EXPECT_TRUE(ad->destroyed) << "each slot is emptied before its reload";
}

// The mask fails slots 0 to 2, so the search passes them, stops at 3 and leaves 4 unshown.
TEST_F(AdsInterstitial, TheFirstReadySlotIsShown)
{
    start({false, false, false, true, true});
    m->showInterstitial();
    EXPECT_EQ(slotAds[3]->shows, 1);
    EXPECT_EQ(slotAds[4]->shows, 0);
}

// An unsuccessful show uses the same reload schedule as a successful one.
TEST_F(AdsInterstitial, NothingReadyShowsNothingAndRequestsAllFive)
{
    start({false, false, false, false, false});
    const double t0 = w.time().time();
    m->showInterstitial();
    run(3.0);
    expectStaggered(requestsSince(t0));
}

// The two I0 requests are the first load and the reload after the show; slots without a configured
// unit stay null.
TEST_F(AdsInterstitial, WithOneConfiguredUnitOnlySlotZeroEverLoads)
{
    AdsManager& a = makeManager([](AdsManager& x) { x.interstitialIds = List<std::optional<std::string>>(Ids{"I0"}); });
    initialise(a);
    run(3.0);
    ads->answerAll(AdFormat::Interstitial);
    frame();
    a.showInterstitial();
    run(3.0);
    EXPECT_EQ(ads->unitsOf(AdFormat::Interstitial), (std::vector<std::string>{"I0", "I0"}));
    for (int k = 1; k < 5; ++k) EXPECT_EQ(a.interstitialAd(k), nullptr);
}

// The ad on screen has already been replaced in its slot when it closes, so its events must still
// reach the manager.
TEST_F(AdsInterstitial, TheShownAdsEventsTrackTheScreenAndReloadItsSlot)
{
    start();
    m->showInterstitial();
    // Set by hand so the check after the close proves that the event clears it.
    m->wentToBackground = true;  // the show paused the app
    slotAds[0]->impression();
    frame();
    EXPECT_TRUE(m->isAdAlreadyShowing);
    run(3.0);  // the staggered reloads land meanwhile
    // Slot 0 must hold a new ad before the old one closes, to show that the close replaces even
    // that.
    auto fresh = ads->answerAll<FakeInterstitial>(AdFormat::Interstitial);
    frame();
    // Leaves only the close event's request to be counted below.
    ads->loads.clear();

    slotAds[0]->close();
    frame();
    EXPECT_FALSE(m->wentToBackground);
    EXPECT_FALSE(m->isAdAlreadyShowing);
    EXPECT_TRUE(fresh[0]->destroyed) << "the closed event loads slot 0 once more";
    // Just slot 0 is requested, and within one frame, without the half-second spacing used after a
    // show.
    EXPECT_EQ(ads->unitsOf(AdFormat::Interstitial), std::vector<std::string>{"I0"});
}

}  // namespace
