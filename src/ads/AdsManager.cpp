// The ads manager's core: the one live instance, the low-memory gate, the
// SDK's initialisation and first loads, and the binding for scene files.
// Banners, interstitials, rewarded formats and the app-open ad have files of
// their own (AdsBanners.cpp, AdsInterstitials.cpp, AdsRewarded.cpp,
// AdsAppOpen.cpp).
#include "ads/AdsManager.h"

#include "ads/AdsBanners.h"
#include "ads/AdsFullScreen.h"
#include "ads/RewardDispatch.h"
#include "platform/runtime/SessionReset.h"
#include "platform/services/Device.h"
#include "platform/sdk/MainThread.h"
#include "platform/sdk/SdkHub.h"

namespace bw {

using namespace adsdetail;

AdsManager* AdsManager::instance = nullptr;

namespace {
// A manager of an earlier session let go of it when destroyed; a new session
// starts without one all the same.
const bool resetWithEachSession =
    (SessionReset::add("AdsManager.instance", [] { AdsManager::instance = nullptr; }), true);
}  // namespace

// ---- creation and the gate ----

AdsManager::~AdsManager()
{
    if (instance == this) instance = nullptr;
}

void AdsManager::onCreate()
{
    const bool duplicate = instance != nullptr && instance != this;
    if (duplicate)
        destroy(object());
    else
        instance = this;
    minRamSize = Device::kLowEndMB;
    deviceRam = static_cast<float>(sdk::SdkHub::host(world()).memoryMB());
    // Survival is kept for the live manager: marking a duplicate would keep
    // its scene's whole root hierarchy alive across the next load.
    if (!duplicate) dontDestroyOnLoad(object());
}

void AdsManager::onDestroy()
{
    if (instance == this) instance = nullptr;
}

bool AdsManager::gateClosed() const
{
    return StopShowingAdsOnLowEndDevices && deviceRam < static_cast<float>(minRamSize);
}

sdk::AdsSdk& AdsManager::sdk() const
{
    return sdk::SdkHub::ads(world());
}

// ---- initialisation ----

void AdsManager::InitializeAds()
{
    if (gateClosed()) return;
    // One initialisation per manager: a later call (another consent start)
    // would otherwise schedule every first load again and throw away the
    // ads that are ready.
    if (initialising_) return;
    initialising_ = true;
    checkForAdIds();
    sdk().initialise(onMainThread<const sdk::InitStatus&>(
        *this, [](AdsManager& m, const sdk::InitStatus&) { m.OnInitializationComp(); }));
}

void AdsManager::checkForAdIds()
{
    if (bannerIds.length() > 0 && bannerIds[0] && bannerIds[0]->empty()) bannerIds[0] = std::string(TestBannerUnitId);
    for (auto& id : interstitialIds)
        if (emptyOrMissing(id)) id = std::string(TestInterstitialUnitId);
    if (emptyOrMissing(rewardedInterstitialID)) rewardedInterstitialID = std::string(TestRewardedInterstitialUnitId);
    if (emptyOrMissing(rewardedVideoID)) rewardedVideoID = std::string(TestRewardedUnitId);
    if (emptyOrMissing(appOpenAdID)) appOpenAdID = std::string(FallbackAppOpenUnitId);
}

void AdsManager::OnInitializationComp()
{
    invoke("LoadVideoAD", 5.0);
    tryToLoadAllInterstitials();
    invoke("loadRewardedInterstitial", 6.0);
    if (showAppOpenAd) LoadAppOpenAd();
}

// ---- binding ----

void AdsManager::bind(Binder<AdsManager>& b)
{
    b.field("showAppOpenAd", &AdsManager::showAppOpenAd)
        .field("StopShowingAdsOnLowEndDevices", &AdsManager::StopShowingAdsOnLowEndDevices)
        .field("bannerIds", &AdsManager::bannerIds)
        .field("interstitialIds", &AdsManager::interstitialIds)
        .field("rewardedInterstitialID", &AdsManager::rewardedInterstitialID)
        .field("rewardedVideoID", &AdsManager::rewardedVideoID)
        .field("appOpenAdID", &AdsManager::appOpenAdID)
        .field("ShowTestAds", &AdsManager::ShowTestAds)
        .field("minRamSize", &AdsManager::minRamSize)
        .field("isAdAlreadyShowing", &AdsManager::isAdAlreadyShowing)
        .field("deviceRam", &AdsManager::deviceRam)
        .field("wentToBackground", &AdsManager::wentToBackground)
        .field("bannerInc", &AdsManager::bannerInc)
        .field("isShowingAppOpenAd", &AdsManager::isShowingAppOpenAd);

    // Each slot's two flags, "bannerViewTopLoaded" and "bannerViewTopShowing".
    for (std::size_t i = 0; i < kBannerSlotTable.size(); ++i) {
        const std::string field(kBannerSlotTable[i].field);
        b.fieldVia(field + "Loaded", [i](auto& m) -> auto& { return m.banners_[i].loaded; })
            .fieldVia(field + "Showing", [i](auto& m) -> auto& { return m.banners_[i].showing; });
    }

    b.op("InitializeAds", &AdsManager::InitializeAds);
    for (std::size_t i = 0; i < kBannerSlotTable.size(); ++i)
        if (kBannerSlotTable[i].showOp != nullptr)
            b.opVia(kBannerSlotTable[i].showOp, [i](AdsManager& m) { m.showBannerSlot(static_cast<BannerSlot>(i)); });
    for (const BannerHideSpec& h : kBannerHideTable)
        b.opVia(h.op, [pos = h.position](AdsManager& m) { m.hideBanners(pos); });
    b.op("hideAllBanners", &AdsManager::hideAllBanners);
    b.op("showInterstitial", &AdsManager::showInterstitial);
    for (int k = 0; k < kInterstitialSlots; ++k) {
        b.opVia(kInterstitialTable[k].loadOp, [k](AdsManager& m) { m.loadInterstital(k); });
        b.opVia(kInterstitialTable[k].customLoadOp,
                [k](AdsManager& m, const std::string& unit) { m.loadInterstitialAdCustom(k, unit); });
    }
    b.op("ShowRewardedInterstitial", &AdsManager::ShowRewardedInterstitial);
    b.op("ShowRewardedVideoAd", &AdsManager::ShowRewardedVideoAd);
    b.op("ShowRewardVideoRewardInter", &AdsManager::ShowRewardVideoRewardInter);
    b.op("LoadVideoAD", &AdsManager::LoadVideoAD);
    b.op("loadRewardedInterstitial", &AdsManager::loadRewardedInterstitial);
    b.op("userEarnedRewardCallback", &AdsManager::userEarnedRewardCallback);
    b.op("LoadAppOpenAd", &AdsManager::LoadAppOpenAd);
    b.op("ShowAppOpenAd", &AdsManager::ShowAppOpenAd);
    b.op("DelayInAppOpen", &AdsManager::DelayInAppOpen);
}

}  // namespace bw
