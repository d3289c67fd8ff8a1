#pragma once
// The mobile advertising SDK as the game uses it: initialisation, ad
// requests, banner views and the four full-screen formats.
//
// Threads. The game calls every operation from the main thread. The SDK
// calls back (initialisation done, load results, ad events, rewards) on a
// thread of its own; a handler must not touch game state there, so the
// game wraps each one with onMainThread (MainThread.h).
//
// Ad objects are shared: the SDK keeps what it needs of an object until
// its pending callbacks are delivered, so dropping the last reference is
// safe at any time. destroy() stops further load callbacks of the object;
// a full-screen ad already on screen still finishes (reward, closed event).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bw::sdk {

// The network's published test ad units: they always fill, for any app.
struct TestUnits {
    static constexpr std::string_view banner = "simnet/test/banner";
    static constexpr std::string_view interstitial = "simnet/test/interstitial";
    static constexpr std::string_view rewardedInterstitial = "simnet/test/rewarded-interstitial";
    static constexpr std::string_view rewarded = "simnet/test/rewarded";
    static constexpr std::string_view appOpen = "simnet/test/app-open";
    // A second app-open test unit (portrait-only creatives).
    static constexpr std::string_view appOpenPortrait = "simnet/test/app-open-portrait";
};

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr int kAdFormatCount = 5;
// "banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open".
std::string_view adFormatName(AdFormat format);
// The names above; "rewarded-interstitial" and "app-open" are accepted too.
std::optional<AdFormat> parseAdFormat(std::string_view name);

struct AdError {
    int code = 0;
    std::string message;
};

// Error codes the SDK reports.
enum AdErrorCode : int {
    kErrorInternal = 0,
    kErrorInvalidRequest = 1,  // e.g. an empty ad-unit id
    kErrorNetwork = 2,
    kErrorNoFill = 3,
    kErrorAdAlreadyShowing = 4,
    kErrorAdNotReady = 5,
};

// One ad request: no targeting, only extras (the collapsible banner's).
struct AdRequest {
    std::map<std::string, std::string> extras;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct AdSize {
    enum class Kind { Standard, MediumRectangle, Smart, Adaptive };
    // Width for the adaptive kind meaning "the whole screen width".
    static constexpr int kFullWidth = -1;

    Kind kind = Kind::Standard;
    int width = 0;  // adaptive only

    static constexpr AdSize standard() { return {Kind::Standard, 0}; }
    static constexpr AdSize mediumRectangle() { return {Kind::MediumRectangle, 0}; }
    static constexpr AdSize smart() { return {Kind::Smart, 0}; }
    // The anchored adaptive size for the current orientation at this width.
    static constexpr AdSize adaptive(int width) { return {Kind::Adaptive, width}; }
    bool operator==(const AdSize&) const = default;
};

struct Reward {
    double amount = 0;
    std::string type;
};

struct InitStatus {
    bool ready = true;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    // Asynchronous; exactly one of the two events follows. A loaded view is
    // on screen without a separate show (unless hidden).
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Removes the view; no event of it follows.
    virtual void destroy() = 0;
    virtual void setEvents(std::function<void()> loaded, std::function<void(const AdError&)> loadFailed) = 0;
};

// The events of a full-screen ad; each is raised once per show.
struct FullScreenEvents {
    std::function<void()> impressionRecorded;
    std::function<void()> contentClosed;
    std::function<void(const AdError&)> contentFailed;
};

using RewardCallback = std::function<void(const Reward&)>;

class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual AdFormat format() const = 0;
    // True while the ad is loaded and has not been shown or destroyed.
    virtual bool canShowAd() const = 0;
    virtual void destroy() = 0;
    virtual void setEvents(FullScreenEvents events) = 0;

protected:
    // Takes the whole screen; the app is paused while the ad is up.
    virtual void present(RewardCallback onReward) = 0;
};

class InterstitialAd : public FullScreenAd {
public:
    void show() { present({}); }
};
class AppOpenAd : public FullScreenAd {
public:
    void show() { present({}); }
};
class RewardedAd : public FullScreenAd {
public:
    void show(RewardCallback onReward) { present(std::move(onReward)); }
};
class RewardedInterstitialAd : public FullScreenAd {
public:
    void show(RewardCallback onReward) { present(std::move(onReward)); }
};

// A load result: the ad, or null and the error.
template <typename Ad>
using LoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    virtual void initialise(std::function<void(const InitStatus&)> done) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position) = 0;
    virtual void loadInterstitial(const std::string& unitId, const AdRequest& request, LoadCallback<InterstitialAd> done) = 0;
    virtual void loadRewarded(const std::string& unitId, const AdRequest& request, LoadCallback<RewardedAd> done) = 0;
    virtual void loadRewardedInterstitial(const std::string& unitId, const AdRequest& request,
                                          LoadCallback<RewardedInterstitialAd> done) = 0;
    virtual void loadAppOpen(const std::string& unitId, const AdRequest& request, LoadCallback<AppOpenAd> done) = 0;
    // A full-screen ad is on screen: from its coming on screen to its end.
    virtual bool coversScreen() const { return false; }
};

}  // namespace bw::sdk
