#pragma once
// A simulated ad network behind the AdsSdk interface. Requests fill, fail
// or time out as SimulationSettings say; every callback comes from the
// SDK's worker thread after its latency (see SimWorker.h for why runs
// still repeat exactly). A full-screen ad pauses the app while it is up
// (pause, then the impression; at the end the reward of a rewarded format,
// the resume, then the closed event) and ends when the simulated player
// watches it to the end or closes it.
//
// Requests fail with a network error whenever the host reports no network
// (and always in AdFill::Offline), with an invalid-request error for an
// empty ad-unit id, and with "No fill" in AdFill::NoFill. Any other unit
// id fills.
#include "platform/sdk/AdsSdk.h"
#include "platform/sdk/SdkHost.h"
#include "platform/sdk/SimWorker.h"
#include "platform/sdk/SimulationSettings.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace bw {
class World;
}

namespace bw::sdk {

class SimAdsSdk final : public AdsSdk {
public:
    SimAdsSdk(World& world, SdkHost& host, const SimulationSettings& settings);
    ~SimAdsSdk() override;

    void initialise(std::function<void(const InitStatus&)> done) override;
    std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position) override;
    void loadInterstitial(const std::string& unitId, const AdRequest& request, LoadCallback<InterstitialAd> done) override;
    void loadRewarded(const std::string& unitId, const AdRequest& request, LoadCallback<RewardedAd> done) override;
    void loadRewardedInterstitial(const std::string& unitId, const AdRequest& request,
                                  LoadCallback<RewardedInterstitialAd> done) override;
    void loadAppOpen(const std::string& unitId, const AdRequest& request, LoadCallback<AppOpenAd> done) override;
    bool coversScreen() const override;

    // ---- the simulated player and what tests look at (main thread) ----
    // Watches the full-screen ad that is up to its end: its reward for the
    // rewarded formats, then it closes. False when no ad is up.
    bool watchCurrentAd();
    // Closes it early: no reward. False when no ad is up.
    bool closeCurrentAd();
    // The format of the full-screen ad that is up, from its show call to its end.
    std::optional<AdFormat> currentAd() const;
    // When (the device's time) the ad that is up came, or comes, on screen.
    std::optional<double> currentAdOnScreenAt() const;
    // Impressions so far: full-screen ads that came on screen, banners that loaded.
    int shown(AdFormat format) const;
    // True when the view is loaded, not hidden and not destroyed.
    bool onScreen(const BannerView& view) const;

    struct Request {
        AdFormat format;
        std::string unitId;
        std::map<std::string, std::string> extras;
    };
    // Every load request in order (banners included), and initialisations.
    std::vector<Request> requests() const;
    int initialisations() const;

    SimWorker& worker() { return worker_; }

private:
    struct Ad;
    struct Banner;
    template <typename Base>
    class SimFullScreen;
    class SimBanner;

    double now() const;
    // Main thread, under the lock: the error this request will fail with, if any.
    std::optional<AdError> decideLoadLocked(const std::string& unitId);
    template <typename T>
    void loadFullScreen(AdFormat format, const std::string& unitId, const AdRequest& request, LoadCallback<T> done);
    void present(const std::shared_ptr<Ad>& ad, RewardCallback onReward);
    void cameOnScreen(const std::shared_ptr<Ad>& ad, double at);
    void finish(const std::shared_ptr<Ad>& ad, bool watched);
    bool endCurrent(bool watched);
    void pauseApp(bool paused);

    World& world_;
    SdkHost& host_;
    const SimulationSettings settings_;

    mutable std::mutex mutex_;  // everything below, shared with the worker
    std::shared_ptr<Ad> presenting_;
    std::array<int, kAdFormatCount> shown_{};
    std::vector<Request> requests_;
    int initialisations_ = 0;
    int loads_ = 0;
    int shows_ = 0;

    SimWorker worker_;  // last: its thread stops before the rest goes
};

}  // namespace bw::sdk
