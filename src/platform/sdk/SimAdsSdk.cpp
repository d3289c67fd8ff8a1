// The simulated ad network: requests, fills, shows and closes on the worker
// thread.
#include "platform/sdk/SimAdsSdk.h"

#include "platform/runtime/World.h"

#include <algorithm>

namespace bw::sdk {

// A full-screen ad's state, shared by its handle and the worker's jobs.
struct SimAdsSdk::Ad {
    AdFormat format;
    // Set by the load job before the game gets the handle, and not cleared afterwards; shown and
    // destroyed are what rule out another show.
    bool ready = false;
    bool shown = false;
    bool destroyed = false;
    bool ending = false;  // watched or closed; its end job is queued
    bool covering = false;  // came on screen, not yet ended
    // Device time: the show call plus showLatency. endCurrent queues no end before it.
    double onScreenAt = 0;
    FullScreenEvents events;
    // Stored only once a show has been accepted; finish decides whether it is called.
    RewardCallback onReward;
};

struct SimAdsSdk::Banner {
    std::string unitId;
    AdSize size;
    AdPosition position;
    bool loaded = false;
    bool hidden = false;
    bool destroyed = false;
    std::uint64_t loadSeq = 0;  // only the latest load of a view reports
    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onLoadFailed;
};

// The handle the game holds. The state sits in the shared Ad, so a queued job can finish even if
// the game drops its handle; the SDK is held by reference and must outlive calls on the handle.
template <typename Base>
class SimAdsSdk::SimFullScreen final : public Base {
public:
    SimFullScreen(SimAdsSdk& sdk, std::shared_ptr<Ad> ad) : sdk_(sdk), ad_(std::move(ad)) {}

    // Needs no lock: the format is set before the handle exists and does not change.
    AdFormat format() const override { return ad_->format; }
    bool canShowAd() const override
    {
        std::lock_guard lock(sdk_.mutex_);
        // Says nothing about other ads: present can still refuse when another full-screen ad is
        // up.
        return ad_->ready && !ad_->shown && !ad_->destroyed;
    }
    void destroy() override
    {
        std::lock_guard lock(sdk_.mutex_);
        // Only blocks a later show. An ad already presented runs on to its end and still sends its
        // events.
        ad_->destroyed = true;
    }
    void setEvents(FullScreenEvents events) override
    {
        std::lock_guard lock(sdk_.mutex_);
        // Jobs read the events when they run, so handlers set after the show call still count if
        // they arrive before the job.
        ad_->events = std::move(events);
    }

protected:
    void present(RewardCallback onReward) override { sdk_.present(ad_, std::move(onReward)); }

private:
    SimAdsSdk& sdk_;
    std::shared_ptr<Ad> ad_;
};

class SimAdsSdk::SimBanner final : public BannerView {
public:
    SimBanner(SimAdsSdk& sdk, std::shared_ptr<Banner> banner) : sdk_(sdk), banner_(std::move(banner)) {}

    void loadAd(const AdRequest& request) override
    {
        std::shared_ptr<Banner> b = banner_;
        std::optional<AdError> error;
        std::uint64_t seq;
        double due;
        {
            std::lock_guard lock(sdk_.mutex_);
            sdk_.requests_.push_back({AdFormat::Banner, b->unitId, request.extras});
            // The outcome is settled at the request, not on delivery: a network lost during the
            // latency does not fail this load.
            error = sdk_.decideLoadLocked(b->unitId);
            // If a second load starts before the first has reported, their numbers are 1 and 2.
            // The first job then finds loadSeq at 2 and returns without a callback, and only the
            // second reports.
            seq = ++b->loadSeq;
            due = sdk_.now() + sdk_.settings_.loadLatency;
        }
        // The job captures the SDK and the shared state, not this, because the view may be gone
        // when it runs.
        SimAdsSdk& sdk = sdk_;
        sdk_.worker_.at(due, [&sdk, b, seq, error] {
            std::function<void()> loaded;
            std::function<void(const AdError&)> failed;
            {
                std::lock_guard lock(sdk.mutex_);
                if (b->destroyed || b->loadSeq != seq) return;
                // A failed reload also clears the flag, so a banner that was loaded no longer
                // counts as on screen.
                b->loaded = !error;
                if (!error) {
                    // Every successful load counts as an impression, even while the banner is
                    // hidden.
                    ++sdk.shown_[static_cast<int>(AdFormat::Banner)];
                    loaded = b->onLoaded;
                } else {
                    failed = b->onLoadFailed;
                }
            }
            // The handlers are copied under the lock and called after it is released. The mutex is
            // not recursive, so a handler that called back into the view under the lock would
            // deadlock.
            if (loaded) loaded();
            if (failed) failed(*error);
        });
    }
    void show() override
    {
        std::lock_guard lock(sdk_.mutex_);
        banner_->hidden = false;
    }
    void hide() override
    {
        std::lock_guard lock(sdk_.mutex_);
        // Independent of loading: a banner hidden before its load finishes is loaded but not on
        // screen until show.
        banner_->hidden = true;
    }
    void destroy() override
    {
        std::lock_guard lock(sdk_.mutex_);
        banner_->destroyed = true;
    }
    void setEvents(std::function<void()> loaded, std::function<void(const AdError&)> loadFailed) override
    {
        std::lock_guard lock(sdk_.mutex_);
        banner_->onLoaded = std::move(loaded);
        banner_->onLoadFailed = std::move(loadFailed);
    }

    bool onScreen() const
    {
        std::lock_guard lock(sdk_.mutex_);
        return banner_->loaded && !banner_->hidden && !banner_->destroyed;
    }

private:
    SimAdsSdk& sdk_;
    std::shared_ptr<Banner> banner_;
};

SimAdsSdk::SimAdsSdk(World& world, SdkHost& host, const SimulationSettings& settings)
    : world_(world), host_(host), settings_(settings)
{
}

SimAdsSdk::~SimAdsSdk() = default;

double SimAdsSdk::now() const
{
    // The same clock SdkHub advances the workers to, so due times computed from it are directly
    // comparable.
    return world_.time().deviceTime();
}

bool SimAdsSdk::coversScreen() const
{
    std::lock_guard lock(mutex_);
    // False during the show latency, although presenting_ is already set, so frames keep running
    // until the ad comes on screen.
    return presenting_ && presenting_->covering;
}

std::optional<AdError> SimAdsSdk::decideLoadLocked(const std::string& unitId)
{
    // Counts loads of all formats, including those that fail for another reason. With
    // failEveryNthLoad at 3, loads 3, 6 and 9 are due to fail; if load 3 has an empty id it
    // reports the invalid request instead, and the next internal error is still load 6.
    ++loads_;
    // The order of the checks decides which error is reported when several apply: bad id, network,
    // no fill, then the periodic failure.
    if (unitId.empty()) return AdError{kErrorInvalidRequest, "Invalid request: the ad unit id is empty"};
    if (settings_.ads == AdFill::Offline || !host_.networkReachable())
        return AdError{kErrorNetwork, "Network error: the ad server cannot be reached"};
    if (settings_.ads == AdFill::NoFill) return AdError{kErrorNoFill, "No fill"};
    if (settings_.failEveryNthLoad > 0 && loads_ % settings_.failEveryNthLoad == 0)
        return AdError{kErrorInternal, "Internal error"};
    return std::nullopt;
}

void SimAdsSdk::initialise(std::function<void(const InitStatus&)> done)
{
    {
        std::lock_guard lock(mutex_);
        ++initialisations_;
    }
    worker_.at(now() + settings_.initLatency, [done = std::move(done)] { done(InitStatus{true}); });
}

std::shared_ptr<BannerView> SimAdsSdk::createBanner(const std::string& unitId, AdSize size, AdPosition position)
{
    auto banner = std::make_shared<Banner>();
    banner->unitId = unitId;
    banner->size = size;
    banner->position = position;
    // Nothing is requested yet; the view stays unloaded until loadAd.
    return std::make_shared<SimBanner>(*this, std::move(banner));
}

template <typename T>
void SimAdsSdk::loadFullScreen(AdFormat format, const std::string& unitId, const AdRequest& request,
                               LoadCallback<T> done)
{
    std::optional<AdError> error;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({format, unitId, request.extras});
        error = decideLoadLocked(unitId);
    }
    // The callback gets either a null ad with an error or an ad without one. The ad's state is
    // created inside the job, where nothing else can reach it yet, so filling it in takes no lock.
    worker_.at(now() + settings_.loadLatency, [this, format, error, done = std::move(done)] {
        if (error) {
            done(nullptr, error);
            return;
        }
        auto ad = std::make_shared<Ad>();
        ad->format = format;
        ad->ready = true;
        done(std::make_shared<SimFullScreen<T>>(*this, std::move(ad)), std::nullopt);
    });
}

void SimAdsSdk::loadInterstitial(const std::string& unitId, const AdRequest& request, LoadCallback<InterstitialAd> done)
{
    loadFullScreen<InterstitialAd>(AdFormat::Interstitial, unitId, request, std::move(done));
}

void SimAdsSdk::loadRewarded(const std::string& unitId, const AdRequest& request, LoadCallback<RewardedAd> done)
{
    loadFullScreen<RewardedAd>(AdFormat::Rewarded, unitId, request, std::move(done));
}

void SimAdsSdk::loadRewardedInterstitial(const std::string& unitId, const AdRequest& request,
                                         LoadCallback<RewardedInterstitialAd> done)
{
    loadFullScreen<RewardedInterstitialAd>(AdFormat::RewardedInterstitial, unitId, request, std::move(done));
}

void SimAdsSdk::loadAppOpen(const std::string& unitId, const AdRequest& request, LoadCallback<AppOpenAd> done)
{
    loadFullScreen<AppOpenAd>(AdFormat::AppOpen, unitId, request, std::move(done));
}

void SimAdsSdk::present(const std::shared_ptr<Ad>& ad, RewardCallback onReward)
{
    const double t = now();
    std::optional<AdError> error;
    {
        std::lock_guard lock(mutex_);
        // A refusal here or because another ad is up leaves shown as it was, so an ad that was
        // merely blocked can be shown later.
        if (!ad->ready || ad->shown || ad->destroyed) {
            error = AdError{kErrorAdNotReady, "The ad is not ready to be shown"};
        } else if (presenting_) {
            error = AdError{kErrorAdAlreadyShowing, "Another full-screen ad is showing"};
        } else {
            // Set before the periodic failure is decided, so a show that fails that way uses up
            // the ad and a retry reports it as not ready. shows_ counts only attempts that get
            // this far: with failEveryNthShow at 2, the second and fourth fail.
            ad->shown = true;
            ++shows_;
            if (settings_.failEveryNthShow > 0 && shows_ % settings_.failEveryNthShow == 0) {
                error = AdError{kErrorInternal, "The ad failed to show"};
            } else {
                ad->onReward = std::move(onReward);
                ad->onScreenAt = t + settings_.showLatency;
                // Takes the single full-screen slot at once, so a second show during the latency
                // is refused.
                presenting_ = ad;
            }
        }
    }
    if (error) {
        // Failures also go through the worker, so the handler is not called from inside the show
        // call.
        worker_.at(t, [this, ad, error = *error] {
            std::function<void(const AdError&)> failed;
            {
                std::lock_guard lock(mutex_);
                failed = ad->events.contentFailed;
            }
            if (failed) failed(error);
        });
        return;
    }
    const double at = t + settings_.showLatency;
    worker_.at(at, [this, ad, at] { cameOnScreen(ad, at); });
}

void SimAdsSdk::cameOnScreen(const std::shared_ptr<Ad>& ad, double at)
{
    // The app goes to the background first, as a phone's activity does.
    pauseApp(true);
    std::function<void()> impression;
    {
        std::lock_guard lock(mutex_);
        // Counted on coming on screen, so failed shows add nothing.
        ++shown_[static_cast<int>(ad->format)];
        ad->covering = true;
        impression = ad->events.impressionRecorded;
    }
    if (impression) impression();
    // Timed from the planned moment, not from a fresh clock reading: shown at 10 with a latency of
    // 0.5 and autoWatchSeconds of 5, the ad ends at 15.5. A negative setting leaves it up until
    // watchCurrentAd or closeCurrentAd.
    if (settings_.autoWatchSeconds >= 0)
        worker_.at(at + settings_.autoWatchSeconds, [this, ad] { finish(ad, true); });
}

void SimAdsSdk::finish(const std::shared_ptr<Ad>& ad, bool watched)
{
    RewardCallback reward;
    std::function<void()> closed;
    {
        std::lock_guard lock(mutex_);
        // The automatic watch and a call to endCurrent can both queue an end for one ad. The first
        // to run empties the slot; the later one finds it empty or holding another ad and does
        // nothing.
        if (presenting_ != ad) return;  // already ended
        // Emptied before the handlers run, which frees the slot for the next ad and makes
        // coversScreen false, so held frames resume.
        presenting_.reset();
        const bool rewarded = ad->format == AdFormat::Rewarded || ad->format == AdFormat::RewardedInterstitial;
        // A reward needs both a rewarded format and a full watch; an interstitial watched to its
        // end gives none.
        if (watched && rewarded) reward = ad->onReward;
        closed = ad->events.contentClosed;
    }
    if (reward) reward(Reward{1, "reward"});
    pauseApp(false);
    if (closed) closed();
}

// Queues the end rather than ending the ad on the spot. The end is due no earlier than onScreenAt:
// closing at 10.2 an ad that appears at 10.5 is queued for 10.5.
bool SimAdsSdk::endCurrent(bool watched)
{
    std::shared_ptr<Ad> ad;
    {
        std::lock_guard lock(mutex_);
        if (!presenting_ || presenting_->ending) return false;
        // Makes a second watch or close return false while the first is still queued.
        presenting_->ending = true;
        ad = presenting_;
    }
    // Not before it has come on screen, so the pause precedes the resume.
    worker_.at(std::max(now(), ad->onScreenAt), [this, ad, watched] { finish(ad, watched); });
    return true;
}

bool SimAdsSdk::watchCurrentAd()
{
    return endCurrent(true);
}

bool SimAdsSdk::closeCurrentAd()
{
    return endCurrent(false);
}

void SimAdsSdk::pauseApp(bool paused)
{
    // Called on the worker thread, while the host belongs to the main thread, so the change is
    // posted and takes effect at the start of the next frame.
    SdkHost* host = &host_;
    world_.post([host, paused] { host->setAppPaused(paused); });
}

std::optional<AdFormat> SimAdsSdk::currentAd() const
{
    std::lock_guard lock(mutex_);
    if (!presenting_) return std::nullopt;
    return presenting_->format;
}

std::optional<double> SimAdsSdk::currentAdOnScreenAt() const
{
    std::lock_guard lock(mutex_);
    if (!presenting_) return std::nullopt;
    return presenting_->onScreenAt;
}

int SimAdsSdk::shown(AdFormat format) const
{
    std::lock_guard lock(mutex_);
    return shown_[static_cast<int>(format)];
}

bool SimAdsSdk::onScreen(const BannerView& view) const
{
    // A view that this SDK did not create yields null and counts as not on screen. The lock is
    // taken inside SimBanner::onScreen; taking it here too would deadlock.
    const auto* banner = dynamic_cast<const SimBanner*>(&view);
    return banner != nullptr && banner->onScreen();
}

std::vector<SimAdsSdk::Request> SimAdsSdk::requests() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can read it while further requests are
    // added.
    return requests_;
}

int SimAdsSdk::initialisations() const
{
    std::lock_guard lock(mutex_);
    return initialisations_;
}

}  // namespace bw::sdk
