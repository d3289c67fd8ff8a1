/*
 * Stands in for the ads SDK and builds the world in which the manager is tested. FakeAdsSdk files
 * every initialisation, banner and load request in lists and keeps the callbacks, which the test
 * later runs with an ad or an error. The fake ads count how often they are shown and pass on the
 * events a test triggers. AdsFixture installs the fake in a world and steps time by fixed frames,
 * so the usual order is to create a manager, initialise it, run frames, answer, and run one more
 * frame.
 */
#pragma once
// A scripted ads SDK for the manager's tests: it records every call and
// answers only when the test says so, on the test's own thread (the
// manager still marshals each answer, so a frame must run before it lands).
#include "ads/AdsManager.h"
#include "ads/RegisterAds.h"
#include "ads/RewardDispatch.h"
#include "platform/sdk/SdkHub.h"
#include "platform/runtime/World.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bw::test {

using sdk::AdFormat;
using sdk::AdPosition;
using sdk::AdSize;

// Records what the manager does to a banner. The two event methods at the end call the stored
// handlers directly, so setEvents must have been called first; calling an empty std::function
// throws.
struct FakeBanner : sdk::BannerView {
    std::string unit;
    AdSize size;
    AdPosition position;
    int loads = 0;
    bool hidden = false;
    bool destroyed = false;
    std::vector<std::string> calls;  // "load", "show", "hide", "destroy" in order
    std::function<void()> onLoaded;
    std::function<void(const sdk::AdError&)> onFailed;

    void loadAd(const sdk::AdRequest&) override { ++loads, calls.push_back("load"); }
    void show() override { hidden = false, calls.push_back("show"); }
    void hide() override { hidden = true, calls.push_back("hide"); }
    void destroy() override { destroyed = true, calls.push_back("destroy"); }
    void setEvents(std::function<void()> loaded, std::function<void(const sdk::AdError&)> failed) override
    {
        onLoaded = std::move(loaded);
        onFailed = std::move(failed);
    }
    void loaded() { onLoaded(); }
    void failed() { onFailed(sdk::AdError{sdk::kErrorNoFill, "No fill"}); }
};

// One fake for all full-screen formats, differing only in the SDK interface it derives from. An ad
// starts ready and can be shown once.
template <typename Base>
struct FakeFullScreen : Base {
    AdFormat kind;
    bool ready = true;
    bool destroyed = false;
    int shows = 0;
    sdk::FullScreenEvents events;
    sdk::RewardCallback reward;

    explicit FakeFullScreen(AdFormat k) : kind(k) {}
    AdFormat format() const override { return kind; }
    bool canShowAd() const override { return ready && !destroyed; }
    void destroy() override { destroyed = true; }
    void setEvents(sdk::FullScreenEvents e) override { events = std::move(e); }
    void present(sdk::RewardCallback r) override
    {
        // Clearing ready makes canShowAd false from here on, as for a used ad. The reward callback
        // is only stored, so earn() is valid only after a show.
        ++shows;
        ready = false;
        reward = std::move(r);
    }
    // What the player's phone would report while and after it is up.
    void impression() { events.impressionRecorded(); }
    void earn() { reward(sdk::Reward{1, "coins"}); }
    void close() { events.contentClosed(); }
    void failToShow() { events.contentFailed(sdk::AdError{sdk::kErrorInternal, "failed to show"}); }
};

using FakeInterstitial = FakeFullScreen<sdk::InterstitialAd>;
using FakeRewarded = FakeFullScreen<sdk::RewardedAd>;
using FakeRewardedInterstitial = FakeFullScreen<sdk::RewardedInterstitialAd>;
using FakeAppOpen = FakeFullScreen<sdk::AppOpenAd>;

// A load the test has yet to answer.
struct FakeLoad {
    AdFormat format;
    std::string unit;
    double at;  // game time of the request
    bool answered = false;
    // Runs the manager's load callback, with an ad when fill is true and otherwise with a no-fill
    // error, and returns that ad or null.
    std::function<std::shared_ptr<sdk::FullScreenAd>(bool fill)> answer;
};

class FakeAdsSdk : public sdk::AdsSdk {
public:
    // Requests are stamped with this world's game time.
    explicit FakeAdsSdk(const World& world) : world_(world) {}

    // Completion callbacks in call order. They stay here after use, so a test can count
    // initialisations or answer after the manager has been destroyed.
    std::vector<std::function<void(const sdk::InitStatus&)>> inits;
    std::vector<std::shared_ptr<FakeBanner>> banners;  // in creation order
    std::vector<FakeLoad> loads;                        // in request order

    void initialise(std::function<void(const sdk::InitStatus&)> done) override { inits.push_back(std::move(done)); }
    std::shared_ptr<sdk::BannerView> createBanner(const std::string& unit, AdSize size, AdPosition pos) override
    {
        auto b = std::make_shared<FakeBanner>();
        b->unit = unit;
        b->size = size;
        b->position = pos;
        // The fake shares ownership, so a banner's recorded calls can still be read after the
        // manager has let go of it.
        banners.push_back(b);
        return b;
    }
    void loadInterstitial(const std::string& u, const sdk::AdRequest&, sdk::LoadCallback<sdk::InterstitialAd> d) override
    {
        add<FakeInterstitial>(AdFormat::Interstitial, u, std::move(d));
    }
    void loadRewarded(const std::string& u, const sdk::AdRequest&, sdk::LoadCallback<sdk::RewardedAd> d) override
    {
        add<FakeRewarded>(AdFormat::Rewarded, u, std::move(d));
    }
    void loadRewardedInterstitial(const std::string& u, const sdk::AdRequest&,
                                  sdk::LoadCallback<sdk::RewardedInterstitialAd> d) override
    {
        add<FakeRewardedInterstitial>(AdFormat::RewardedInterstitial, u, std::move(d));
    }
    void loadAppOpen(const std::string& u, const sdk::AdRequest&, sdk::LoadCallback<sdk::AppOpenAd> d) override
    {
        add<FakeAppOpen>(AdFormat::AppOpen, u, std::move(d));
    }

    // Requests of one format, answered or not.
    std::vector<FakeLoad*> of(AdFormat f)
    {
        // The pointers lead into the loads vector and become invalid as soon as another request is
        // appended, so use them before running frames that may load.
        std::vector<FakeLoad*> out;
        for (auto& l : loads)
            if (l.format == f) out.push_back(&l);
        return out;
    }
    std::vector<std::string> unitsOf(AdFormat f)
    {
        std::vector<std::string> out;
        for (FakeLoad* l : of(f)) out.push_back(l->unit);
        return out;
    }
    // Answers every open request of a format; returns the ads handed over.
    template <typename T = sdk::FullScreenAd>
    std::vector<std::shared_ptr<T>> answerAll(AdFormat f, bool fill = true)
    {
        std::vector<std::shared_ptr<T>> out;
        for (FakeLoad* l : of(f))
            if (!l->answered) {
                l->answered = true;
                // A refused request adds a null entry, as does an ad that is not a T, so the size
                // of the result counts answers and not usable ads.
                out.push_back(std::dynamic_pointer_cast<T>(l->answer(fill)));
            }
        return out;
    }
    template <typename T = sdk::FullScreenAd>
    std::shared_ptr<T> answer(FakeLoad& l, bool fill = true)
    {
        // The flag is set but not tested, so calling this twice for one load runs its callback
        // twice.
        l.answered = true;
        return std::dynamic_pointer_cast<T>(l.answer(fill));
    }

private:
    // Shared by the four load methods: Fake is the class to create and Ad the interface its
    // callback expects.
    template <typename Fake, typename Ad>
    void add(AdFormat f, const std::string& unit, sdk::LoadCallback<Ad> done)
    {
        FakeLoad l{f, unit, world_.time().time(), false, {}};
        // Captures the callback by value, since the answer may come long after the load call has
        // returned.
        l.answer = [f, done](bool fill) -> std::shared_ptr<sdk::FullScreenAd> {
            if (!fill) {
                done(nullptr, sdk::AdError{sdk::kErrorNoFill, "No fill"});
                return nullptr;
            }
            auto ad = std::make_shared<Fake>(f);
            done(ad, std::nullopt);
            // The same object the manager received, so the test can trigger its events and read
            // its show count.
            return ad;
        };
        loads.push_back(std::move(l));
    }

    // Must outlive the fake. In the fixture it does, as the world owns the hub that owns the fake.
    const World& world_;
};


// A world with the fake SDK installed and a manager configured before its creation.
class AdsFixture : public ::testing::Test {
protected:
    World w;
    // Not owned: the hub holds the fake, so this is valid as long as the world is.
    FakeAdsSdk* ads = nullptr;

    void SetUp() override
    {
        Log::get().setEcho(false);
        Log::get().clear();
        registerAdsTypes();
        RewardDispatch::clearAll();
        auto fakeAds = std::make_unique<FakeAdsSdk>(w);
        ads = fakeAds.get();
        // 4096 MB is above the manager's 2048 MB minimum, so the low-memory gate stays open in
        // tests using this world.
        w.addSystem<sdk::SdkHub>(w, std::make_unique<sdk::StandaloneHost>(w, 4096), std::move(fakeAds), nullptr, nullptr);
    }
    void TearDown() override { RewardDispatch::clearAll(); }

    AdsManager& makeManager(const std::function<void(AdsManager&)>& configure = {}, std::string name = "Ads")
    {
        ObjRef o = w.createObject(std::move(name));
        // The batch holds back the component's creation step until endBatch, so the manager first
        // sees its fields as configure left them.
        w.beginBatch();
        auto& m = o->addComponent<AdsManager>();
        if (configure) configure(m);
        w.endBatch();
        return m;
    }
    void frame() { w.step(1.0 / 60); }
    // Runs frames for this many seconds of game time.
    void run(double seconds)
    {
        // The small margin keeps rounding from adding a frame: six steps of 1/60 may sum to
        // slightly less than 0.1, and run(0.1) should still stop after six. The loop tests at its
        // end, so at least one frame runs even for 0 seconds.
        const double end = w.time().time() + seconds - 1e-9;
        do frame();
        while (w.time().time() < end);
    }
    // InitializeAds, the SDK's completion, and the frame that delivers it.
    void initialise(AdsManager& m)
    {
        m.InitializeAds();
        // A fatal failure here only leaves this helper; the calling test goes on.
        ASSERT_FALSE(ads->inits.empty());
        // The newest callback belongs to the call just made, even if earlier managers left theirs
        // in the list.
        ads->inits.back()(sdk::InitStatus{});
        frame();
    }
};

// A scratch directory removed at the end.
class TempDir {
public:
    TempDir()
    {
        static std::atomic<int> counter{0};
        // The process id separates test programs running at the same time, and the counter
        // separates directories within one.
        path_ = std::filesystem::temp_directory_path() /
                ("busway-ads-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // A process that ended early may have left a directory under the same id, and its files
        // must not leak into this test.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace bw::test
