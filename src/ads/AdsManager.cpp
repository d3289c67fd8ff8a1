#include "ads/AdsManager.h"

#include "ads/AdsBanners.h"
#include "ads/RewardDispatch.h"
#include "platform/sdk/MainThread.h"
#include "platform/sdk/SdkHub.h"

namespace bw {

using sdk::AdError;

AdsManager* AdsManager::instance = nullptr;

namespace {

struct InterstitialSlotSpec {
    const char* loadOp;
    const char* customLoadOp;
    double delay;  // in tryToLoadAllInterstitials
};

constexpr std::array<InterstitialSlotSpec, AdsManager::kInterstitialSlots> kInterstitialTable{{
    {"loadInterstital0", "loadInterstitialAdCustom0", 0.5},
    {"loadInterstital1", "loadInterstitialAdCustom1", 1.0},
    {"loadInterstital2", "loadInterstitialAdCustom2", 1.5},
    {"loadInterstital3", "loadInterstitialAdCustom3", 2.0},
    {"loadInterstital4", "loadInterstitialAdCustom4", 2.5},
}};

bool emptyOrMissing(const std::optional<std::string>& id)
{
    return !id || id->empty();
}

// The configured id as the SDK takes it: a missing one is an empty text.
std::string unitOf(const std::optional<std::string>& id)
{
    return id.value_or(std::string());
}

// A load hands over a new ad: the one it replaces, if any, is destroyed.
template <typename Ad>
void store(std::shared_ptr<Ad>& field, std::shared_ptr<Ad> ad)
{
    if (field && field != ad) field->destroy();
    field = std::move(ad);
}

template <typename Ad>
void destroyHeld(std::shared_ptr<Ad>& field)
{
    if (field) field->destroy();
    field.reset();
}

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
    minRamSize = 2048;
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

// ---- interstitial slots ----

void AdsManager::tryToLoadAllInterstitials()
{
    for (const InterstitialSlotSpec& spec : kInterstitialTable) invoke(spec.loadOp, spec.delay);
}

void AdsManager::loadInterstital(int slot)
{
    if (gateClosed()) return;
    destroyHeld(interstitialAds_.at(slot));
    if (ShowTestAds) {
        loadInterstitialAdCustom(slot, std::string(TestInterstitialUnitId));
        return;
    }
    if (interstitialIds.length() > slot) loadInterstitialAdCustom(slot, unitOf(interstitialIds[slot]));
}

void AdsManager::loadInterstitialAdCustom(int slot, const std::string& unitId)
{
    sdk().loadInterstitial(
        unitId, CreateAdRequest(),
        onMainThread<std::shared_ptr<sdk::InterstitialAd>, std::optional<AdError>>(
            *this, [slot](AdsManager& m, std::shared_ptr<sdk::InterstitialAd> ad, std::optional<AdError> error) {
                if (!ad || error) return;  // the slot stays empty; nothing is logged
                store(m.interstitialAds_.at(slot), ad);
                m.RegisterInterEvents(slot, ad);
            }));
}

void AdsManager::RegisterInterEvents(int slot, const std::shared_ptr<sdk::InterstitialAd>& ad)
{
    sdk::FullScreenEvents events;
    events.impressionRecorded = onMainThread<>(*this, [](AdsManager& m) { m.isAdAlreadyShowing = true; });
    events.contentClosed = onMainThread<>(*this, [slot](AdsManager& m) {
        m.wentToBackground = false;
        m.loadInterstital(slot);
        m.isAdAlreadyShowing = false;
    });
    ad->setEvents(std::move(events));
}

bool AdsManager::showInter(int slot)
{
    const std::shared_ptr<sdk::InterstitialAd> ad = interstitialAds_.at(slot);
    if (!ad || !ad->canShowAd()) return false;
    ad->show();
    tryToLoadAllInterstitials();
    return true;
}

void AdsManager::showInterstitial()
{
    if (gateClosed()) return;
    for (int k = 0; k < kInterstitialSlots; ++k)
        if (showInter(k)) return;
    tryToLoadAllInterstitials();
}

// ---- rewarded video and rewarded interstitial ----

void AdsManager::LoadVideoAD()
{
    if (gateClosed()) return;
    destroyHeld(videoAD);
    const std::string unit = ShowTestAds ? std::string(TestRewardedUnitId) : unitOf(rewardedVideoID);
    sdk().loadRewarded(unit, CreateAdRequest(),
                       onMainThread<std::shared_ptr<sdk::RewardedAd>, std::optional<AdError>>(
                           *this, [](AdsManager& m, std::shared_ptr<sdk::RewardedAd> ad, std::optional<AdError> error) {
                               if (!ad || error) return;
                               store(m.videoAD, ad);
                               m.RegisterRewardedVideoEventHandlers(ad);
                           }));
}

void AdsManager::loadRewardedInterstitial()
{
    if (gateClosed()) return;
    destroyHeld(rewardedInterstitialAD);
    const std::string unit =
        ShowTestAds ? std::string(TestRewardedInterstitialUnitId) : unitOf(rewardedInterstitialID);
    sdk().loadRewardedInterstitial(
        unit, CreateAdRequest(),
        onMainThread<std::shared_ptr<sdk::RewardedInterstitialAd>, std::optional<AdError>>(
            *this, [](AdsManager& m, std::shared_ptr<sdk::RewardedInterstitialAd> ad, std::optional<AdError> error) {
                if (!ad || error) return;
                store(m.rewardedInterstitialAD, ad);
                m.RegisterRewardedInterEventHandlers(ad);
            }));
}

void AdsManager::RegisterRewardedVideoEventHandlers(const std::shared_ptr<sdk::RewardedAd>& ad)
{
    sdk::FullScreenEvents events;
    events.impressionRecorded = onMainThread<>(*this, [](AdsManager& m) { m.isAdAlreadyShowing = true; });
    events.contentClosed = onMainThread<>(*this, [](AdsManager& m) {
        m.wentToBackground = false;
        m.isAdAlreadyShowing = false;
        m.LoadVideoAD();
    });
    ad->setEvents(std::move(events));
}

void AdsManager::RegisterRewardedInterEventHandlers(const std::shared_ptr<sdk::RewardedInterstitialAd>& ad)
{
    sdk::FullScreenEvents events;
    events.impressionRecorded = onMainThread<>(*this, [](AdsManager& m) { m.isAdAlreadyShowing = true; });
    events.contentClosed = onMainThread<>(*this, [](AdsManager& m) {
        m.wentToBackground = false;
        m.isAdAlreadyShowing = false;
        m.loadRewardedInterstitial();
    });
    ad->setEvents(std::move(events));
}

bool AdsManager::videoReady() const
{
    return videoAD && videoAD->canShowAd();
}

bool AdsManager::rewardedInterstitialReady() const
{
    return rewardedInterstitialAD && rewardedInterstitialAD->canShowAd();
}

bool AdsManager::checkIfRewardedInterstitialIsLoaded()
{
    if (gateClosed()) return false;
    return rewardedInterstitialReady();
}

void AdsManager::ShowRewardedInterstitial()
{
    if (gateClosed()) return;
    if (!rewardedInterstitialReady()) {
        loadRewardedInterstitial();  // the request to show is dropped
        return;
    }
    rewardedInterstitialAD->show(
        onMainThread<const sdk::Reward&>(*this, [](AdsManager& m, const sdk::Reward& r) { m.EarnReward(r); }));
}

void AdsManager::EarnReward(const sdk::Reward&)
{
    invoke("userEarnedRewardCallback", 1.0);
}

void AdsManager::userEarnedRewardCallback()
{
    RewardDispatch::run();
}

void AdsManager::ShowRewardedVideoAd()
{
    if (gateClosed()) return;
    if (!videoReady()) {
        LoadVideoAD();
        return;
    }
    videoAD->show([](const sdk::Reward&) {});  // the video's reward has no effect
}

bool AdsManager::CheckIfRewardedVideoIsReady()
{
    if (gateClosed()) return false;
    if (!videoAD) return false;
    if (videoAD->canShowAd()) return true;
    LoadVideoAD();
    return false;
}

bool AdsManager::CheckIfRewardVideoRewardInterIsLoaded()
{
    if (gateClosed()) return false;
    if (videoReady()) return true;
    return checkIfRewardedInterstitialIsLoaded();
}

void AdsManager::ShowRewardVideoRewardInter()
{
    if (gateClosed()) return;
    if (videoReady()) {
        ShowRewardedVideoAd();
    } else if (rewardedInterstitialReady()) {
        ShowRewardedInterstitial();
        LoadVideoAD();
    } else {
        LoadVideoAD();
        invoke("loadRewardedInterstitial", 1.0);
    }
}

// ---- app-open ad ----

void AdsManager::onAppPause(bool paused)
{
    if (paused) {
        wentToBackground = true;
        return;
    }
    cancelInvoke("DelayInAppOpen");
    invoke("DelayInAppOpen", 0.15);
}

void AdsManager::DelayInAppOpen()
{
    if (wentToBackground && showAppOpenAd && !isAdAlreadyShowing) ShowAppOpenAd();
}

bool AdsManager::IsAdAvailable() const
{
    return thisAppOpenAd && thisAppOpenAd->canShowAd();
}

void AdsManager::ShowAppOpenAd()
{
    if (gateClosed()) return;
    if (!IsAdAvailable()) LoadAppOpenAd();  // drops the held ad and starts a load
    if (IsAdAvailable() && !isShowingAppOpenAd) {
        thisAppOpenAd->show();
        HideBannersForAppOpenAd();
    }
}

void AdsManager::LoadAppOpenAd()
{
    if (gateClosed()) return;
    destroyHeld(thisAppOpenAd);
    const std::string unit = ShowTestAds ? std::string(TestAppOpenUnitId) : unitOf(appOpenAdID);
    sdk().loadAppOpen(unit, CreateAdRequest(),
                      onMainThread<std::shared_ptr<sdk::AppOpenAd>, std::optional<AdError>>(
                          *this, [](AdsManager& m, std::shared_ptr<sdk::AppOpenAd> ad, std::optional<AdError> error) {
                              if (!ad || error) {
                                  Log::get().errorf("App-open ad failed to load: {}",
                                                    error ? error->message : std::string("no ad was returned"));
                                  return;
                              }
                              store(m.thisAppOpenAd, ad);
                              m.RegisterAppOpenEventHandlers(ad);
                          }));
}

void AdsManager::RegisterAppOpenEventHandlers(const std::shared_ptr<sdk::AppOpenAd>& ad)
{
    // The closed and failed events forget the shown ad without destroying
    // it; an ad loaded meanwhile is not theirs to forget.
    std::weak_ptr<sdk::AppOpenAd> weak = ad;
    auto forget = [weak](AdsManager& m) {
        if (m.thisAppOpenAd && m.thisAppOpenAd == weak.lock()) m.thisAppOpenAd.reset();
    };
    sdk::FullScreenEvents events;
    events.impressionRecorded = onMainThread<>(*this, [](AdsManager& m) { m.isShowingAppOpenAd = true; });
    events.contentClosed = onMainThread<>(*this, [forget](AdsManager& m) {
        m.wentToBackground = false;
        forget(m);
        m.isShowingAppOpenAd = false;
        m.LoadAppOpenAd();
        m.ShowBannersForAppOpenAd();
    });
    events.contentFailed = onMainThread<const AdError&>(*this, [forget](AdsManager& m, const AdError&) {
        forget(m);
        m.isShowingAppOpenAd = false;
        m.ShowBannersForAppOpenAd();
    });
    ad->setEvents(std::move(events));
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
    ComponentType& type = b.type();
    for (std::size_t i = 0; i < kBannerSlotTable.size(); ++i) {
        for (bool loadedFlag : {true, false}) {
            FieldBinding f;
            f.name = std::string(kBannerSlotTable[i].field) + (loadedFlag ? "Loaded" : "Showing");
            f.kind = FieldTraits<bool>::kind();
            auto flag = [i, loadedFlag](const Component* c) -> const bool& {
                const Banner& s = static_cast<const AdsManager*>(c)->banners_[i];
                return loadedFlag ? s.loaded : s.showing;
            };
            f.read = [flag](Component* c, const json& j, LoadContext& ctx) {
                FieldTraits<bool>::read(const_cast<bool&>(flag(c)), j, ctx);
            };
            f.get = [flag](const Component* c) { return FieldTraits<bool>::get(flag(c)); };
            type.fields.push_back(std::move(f));
        }
    }

    auto op = [&type](std::string name, std::function<void(AdsManager&)> fn) {
        type.ops.push_back({std::move(name), ArgKind::None,
                            [fn = std::move(fn)](Component& c, const OpArg&) { fn(static_cast<AdsManager&>(c)); }});
    };
    op("InitializeAds", &AdsManager::InitializeAds);
    for (std::size_t i = 0; i < kBannerSlotTable.size(); ++i)
        if (kBannerSlotTable[i].showOp != nullptr)
            op(kBannerSlotTable[i].showOp, [i](AdsManager& m) { m.showBannerSlot(static_cast<BannerSlot>(i)); });
    for (const BannerHideSpec& h : kBannerHideTable)
        op(h.op, [pos = h.position](AdsManager& m) { m.hideBanners(pos); });
    op("hideAllBanners", &AdsManager::hideAllBanners);
    op("showInterstitial", &AdsManager::showInterstitial);
    for (int k = 0; k < kInterstitialSlots; ++k) {
        op(kInterstitialTable[k].loadOp, [k](AdsManager& m) { m.loadInterstital(k); });
        type.ops.push_back({kInterstitialTable[k].customLoadOp, ArgKind::Text, [k](Component& c, const OpArg& a) {
                                static_cast<AdsManager&>(c).loadInterstitialAdCustom(k, std::get<std::string>(a));
                            }});
    }
    op("ShowRewardedInterstitial", &AdsManager::ShowRewardedInterstitial);
    op("ShowRewardedVideoAd", &AdsManager::ShowRewardedVideoAd);
    op("ShowRewardVideoRewardInter", &AdsManager::ShowRewardVideoRewardInter);
    op("LoadVideoAD", &AdsManager::LoadVideoAD);
    op("loadRewardedInterstitial", &AdsManager::loadRewardedInterstitial);
    op("userEarnedRewardCallback", &AdsManager::userEarnedRewardCallback);
    op("LoadAppOpenAd", &AdsManager::LoadAppOpenAd);
    op("ShowAppOpenAd", &AdsManager::ShowAppOpenAd);
    op("DelayInAppOpen", &AdsManager::DelayInAppOpen);
}

}  // namespace bw
