#pragma once
// The game's one advertising component: banners at 26 places, five
// interstitial slots, a rewarded video, a rewarded interstitial with the
// reward dispatch, and the app-open ad shown on return to the foreground.
// It lives once per process (instance), survives scene loads and wraps
// the ads SDK (SdkHub::ads). Its parts: AdsManager.cpp (instance, gate,
// initialisation, binding), AdsBanners.cpp, AdsInterstitials.cpp,
// AdsRewarded.cpp and AdsAppOpen.cpp, over AdsFullScreen.h.
//
// Every SDK callback is handed to the main thread (onMainThread) before it
// touches the manager, so all state below is main-thread only.
//
// Screens call the public operations only while instance is set:
//   if (AdsManager::instance) AdsManager::instance->showBannerTopLeft();
#include "ads/OptionalText.h"
#include "platform/runtime/Script.h"
#include "platform/sdk/AdsSdk.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

class AdsManager : public Script {
public:
    // The live manager: set by the first one created, cleared when it goes.
    static AdsManager* instance;

    // The network's published test units.
    static constexpr std::string_view TestBannerUnitId = sdk::TestUnits::banner;
    static constexpr std::string_view TestInterstitialUnitId = sdk::TestUnits::interstitial;
    static constexpr std::string_view TestRewardedInterstitialUnitId = sdk::TestUnits::rewardedInterstitial;
    static constexpr std::string_view TestRewardedUnitId = sdk::TestUnits::rewarded;
    static constexpr std::string_view TestAppOpenUnitId = sdk::TestUnits::appOpen;
    static constexpr std::string_view FallbackAppOpenUnitId = sdk::TestUnits::appOpenPortrait;

    static constexpr int kInterstitialSlots = 5;

    // The banner slots, one per size and position.
    enum class BannerSlot {
        Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center,
        RectangleTop, RectangleBottom, RectangleTopLeft, RectangleTopRight,
        RectangleBottomLeft, RectangleBottomRight, RectangleCenter,
        FullAdaptiveTop, FullAdaptiveBottom, FullAdaptiveCentre,
        CustomWidthAdaptiveTop, CustomWidthAdaptiveTopLeft, CustomWidthAdaptiveTopRight,
        CustomWidthAdaptiveBottom, CustomWidthAdaptiveBottomLeft, CustomWidthAdaptiveBottomRight,
        CustomWidthAdaptiveCentre,
        SmartTop, SmartBottom,
    };
    static constexpr int kBannerSlots = 26;
    // The slot's field name ("bannerViewTopLeft").
    static std::string_view bannerSlotName(BannerSlot slot);
    // By field name, or by the part after "bannerView" ("TopLeft").
    static std::optional<BannerSlot> findBannerSlot(std::string_view name);

    struct Banner {
        std::shared_ptr<sdk::BannerView> view;
        bool loaded = false;   // the view finished loading
        bool showing = false;  // the view is meant to be visible
    };

    // ---- set in the scene ----
    bool showAppOpenAd = false;
    bool StopShowingAdsOnLowEndDevices = false;
    List<std::optional<std::string>> bannerIds;
    List<std::optional<std::string>> interstitialIds;
    std::optional<std::string> rewardedInterstitialID = std::string();
    std::optional<std::string> rewardedVideoID = std::string();
    std::optional<std::string> appOpenAdID = std::string();
    bool ShowTestAds = false;

    // ---- state ----
    int minRamSize = 0;
    bool isAdAlreadyShowing = false;
    float deviceRam = 0;
    bool wentToBackground = false;
    int bannerInc = 0;
    bool isShowingAppOpenAd = false;

    ~AdsManager() override;
    void onCreate() override;
    void onDestroy() override;
    void onAppPause(bool paused) override;

    // True when the low-memory gate keeps every ad away.
    bool gateClosed() const;
    void InitializeAds();

    // ---- banners ----
    void showBannerTop() { showBannerSlot(BannerSlot::Top); }
    void showBannerBottom() { showBannerSlot(BannerSlot::Bottom); }
    void showBannerTopLeft() { showBannerSlot(BannerSlot::TopLeft); }
    void showBannerTopRight() { showBannerSlot(BannerSlot::TopRight); }
    void showBannerBottomLeft() { showBannerSlot(BannerSlot::BottomLeft); }
    void showBannerBottomRight() { showBannerSlot(BannerSlot::BottomRight); }
    void showBannerCenter() { showBannerSlot(BannerSlot::Center); }
    void showRectangleBannerTop() { showBannerSlot(BannerSlot::RectangleTop); }
    void showRectangleBannerBottom() { showBannerSlot(BannerSlot::RectangleBottom); }
    void showRectangleBannerTopLeft() { showBannerSlot(BannerSlot::RectangleTopLeft); }
    void showRectangleBannerTopRight() { showBannerSlot(BannerSlot::RectangleTopRight); }
    void showRectangleBannerBottomLeft() { showBannerSlot(BannerSlot::RectangleBottomLeft); }
    void showRectangleBannerBottomRight() { showBannerSlot(BannerSlot::RectangleBottomRight); }
    void showRectangleBannerCenter() { showBannerSlot(BannerSlot::RectangleCenter); }
    void showAdpativeBannerTop() { showBannerSlot(BannerSlot::FullAdaptiveTop); }
    void showAdpativeBannerBottom() { showBannerSlot(BannerSlot::FullAdaptiveBottom); }
    void showAdpativeBannerCenter() { showBannerSlot(BannerSlot::FullAdaptiveCentre); }
    void showAdpativeBannerTopCustomWidth() { showBannerSlot(BannerSlot::CustomWidthAdaptiveTop); }
    void showAdpativeBannerTopLeftCustomWidth() { showBannerSlot(BannerSlot::CustomWidthAdaptiveTopLeft); }
    void showAdpativeBannerTopRightCustomWidth() { showBannerSlot(BannerSlot::CustomWidthAdaptiveTopRight); }
    void showAdpativeBannerBottomCustomWidth() { showBannerSlot(BannerSlot::CustomWidthAdaptiveBottom); }
    void showAdpativeBannerBottomLeftCustomWidth() { showBannerSlot(BannerSlot::CustomWidthAdaptiveBottomLeft); }
    void showAdpativeBannerBottomRightCustomWidth() { showBannerSlot(BannerSlot::CustomWidthAdaptiveBottomRight); }
    void showSmartBannerTop() { showBannerSlot(BannerSlot::SmartTop); }
    void showSmartBannerBottom() { showBannerSlot(BannerSlot::SmartBottom); }

    void hideTopBanner() { hideBanners(sdk::AdPosition::Top); }
    void hideBottomBanner() { hideBanners(sdk::AdPosition::Bottom); }
    void hideTopLeftBanner() { hideBanners(sdk::AdPosition::TopLeft); }
    void hideTopRightBanner() { hideBanners(sdk::AdPosition::TopRight); }
    void hideBottomLeftBanner() { hideBanners(sdk::AdPosition::BottomLeft); }
    void hideBottomRightBanner() { hideBanners(sdk::AdPosition::BottomRight); }
    void hideCenterBanner() { hideBanners(sdk::AdPosition::Center); }
    void hideAllBanners();

    // The show operation of a slot (every slot but CustomWidthAdaptiveCentre has one).
    void showBannerSlot(BannerSlot slot);
    // The hide operation covering every slot at a position.
    void hideBanners(sdk::AdPosition position);
    const Banner& banner(BannerSlot slot) const { return banners_[static_cast<int>(slot)]; }

    // ---- interstitials ----
    void showInterstitial();
    const std::shared_ptr<sdk::InterstitialAd>& interstitialAd(int slot) const { return interstitialAds_.at(slot); }

    // ---- rewarded ----
    bool checkIfRewardedInterstitialIsLoaded();
    void ShowRewardedInterstitial();
    void ShowRewardedVideoAd();
    bool CheckIfRewardedVideoIsReady();
    bool CheckIfRewardVideoRewardInterIsLoaded();
    void ShowRewardVideoRewardInter();
    // The rewarded interstitial's reward: the dispatch follows 1 s later.
    void EarnReward(const sdk::Reward& reward);
    void LoadVideoAD();
    void loadRewardedInterstitial();
    const std::shared_ptr<sdk::RewardedAd>& video() const { return videoAD; }
    const std::shared_ptr<sdk::RewardedInterstitialAd>& rewardedInterstitial() const { return rewardedInterstitialAD; }

    // ---- app-open ----
    void LoadAppOpenAd();
    void ShowAppOpenAd();
    bool IsAdAvailable() const;
    const std::shared_ptr<sdk::AppOpenAd>& appOpenAd() const { return thisAppOpenAd; }

    static void bind(Binder<AdsManager>& b);

private:
    sdk::AdsSdk& sdk() const;
    void checkForAdIds();
    void OnInitializationComp();
    sdk::AdRequest CreateAdRequest() const { return {}; }

    std::shared_ptr<sdk::BannerView> showBanner(std::shared_ptr<sdk::BannerView> old, sdk::AdSize size,
                                                sdk::AdPosition position);
    std::shared_ptr<sdk::BannerView> ShowBannerCollapsible(std::shared_ptr<sdk::BannerView> old, sdk::AdSize size,
                                                           sdk::AdPosition position);
    std::shared_ptr<sdk::BannerView> createBanner(std::shared_ptr<sdk::BannerView> old, sdk::AdSize size,
                                                  sdk::AdPosition position, sdk::AdRequest request);
    std::string nextBannerUnit();
    void ListenToAdEvents(const std::shared_ptr<sdk::BannerView>& view);
    void changeBannerBools(const std::shared_ptr<sdk::BannerView>& view, bool state);
    void hideBanner(const std::shared_ptr<sdk::BannerView>& view);

    void tryToLoadAllInterstitials();
    void loadInterstital(int slot);
    void loadInterstitialAdCustom(int slot, const std::string& unitId);
    bool showInter(int slot);
    void RegisterInterEvents(int slot, const std::shared_ptr<sdk::InterstitialAd>& ad);

    void RegisterRewardedVideoEventHandlers(const std::shared_ptr<sdk::RewardedAd>& ad);
    void RegisterRewardedInterEventHandlers(const std::shared_ptr<sdk::RewardedInterstitialAd>& ad);
    bool videoReady() const;
    bool rewardedInterstitialReady() const;
    void userEarnedRewardCallback();

    void DelayInAppOpen();
    void RegisterAppOpenEventHandlers(const std::shared_ptr<sdk::AppOpenAd>& ad);
    void HideBannersForAppOpenAd();
    void ShowBannersForAppOpenAd();

    std::array<Banner, kBannerSlots> banners_;
    std::array<std::shared_ptr<sdk::InterstitialAd>, kInterstitialSlots> interstitialAds_;
    std::shared_ptr<sdk::RewardedInterstitialAd> rewardedInterstitialAD;
    std::shared_ptr<sdk::RewardedAd> videoAD;
    std::shared_ptr<sdk::AppOpenAd> thisAppOpenAd;
    bool initialising_ = false;  // InitializeAds got past the gate once
};

}  // namespace bw
