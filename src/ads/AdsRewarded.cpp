// Rewarded formats: the rewarded video and the rewarded interstitial, their
// loads, shows and checks, and the reward handed to the dispatch.
#include "ads/AdsFullScreen.h"
#include "ads/AdsManager.h"
#include "ads/RewardDispatch.h"

namespace bw {

using namespace adsdetail;

// ---- rewarded video and rewarded interstitial ----

void AdsManager::LoadVideoAD()
{
    if (gateClosed()) return;
    // The test unit replaces the scene's id at each load, so a change to ShowTestAds takes effect
    // from the next load, not on an ad already held.
    loadFormat(*this, &AdsManager::videoAD, &sdk::AdsSdk::loadRewarded, sdk(),
               ShowTestAds ? std::string(TestRewardedUnitId) : unitOf(rewardedVideoID), CreateAdRequest(),
               &AdsManager::RegisterRewardedVideoEventHandlers, nothingLogged);
}

void AdsManager::loadRewardedInterstitial()
{
    if (gateClosed()) return;
    loadFormat(*this, &AdsManager::rewardedInterstitialAD, &sdk::AdsSdk::loadRewardedInterstitial, sdk(),
               ShowTestAds ? std::string(TestRewardedInterstitialUnitId) : unitOf(rewardedInterstitialID),
               CreateAdRequest(), &AdsManager::RegisterRewardedInterEventHandlers, nothingLogged);
}

void AdsManager::RegisterRewardedVideoEventHandlers(const std::shared_ptr<sdk::RewardedAd>& ad)
{
    // The handlers belong to one ad object, so each newly loaded ad has to be registered again;
    // the reload passed here leads back to LoadVideoAD, which does so.
    ad->setEvents(fullScreenEvents(*this, ReloadWhen::AfterClearing, [](AdsManager& m) { m.LoadVideoAD(); }));
}

void AdsManager::RegisterRewardedInterEventHandlers(const std::shared_ptr<sdk::RewardedInterstitialAd>& ad)
{
    ad->setEvents(
        fullScreenEvents(*this, ReloadWhen::AfterClearing, [](AdsManager& m) { m.loadRewardedInterstitial(); }));
}

bool AdsManager::videoReady() const
{
    // The null test comes first because the slot is empty until a load has succeeded. This check
    // starts no load, unlike CheckIfRewardedVideoIsReady.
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
    // The reward callback is moved to the main thread before it reaches EarnReward, which reads
    // and schedules on the manager.
    rewardedInterstitialAD->show(
        onMainThread<const sdk::Reward&>(*this, [](AdsManager& m, const sdk::Reward& r) { m.EarnReward(r); }));
}

void AdsManager::EarnReward(const sdk::Reward&)
{
    // Scheduled by name, so the string must match the operation registered in bind. The reward's
    // type and amount are not used: what is granted depends on the entries waiting in
    // RewardDispatch.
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
        // As with the rewarded interstitial, the request to show is dropped; the player has to ask
        // again once the load has finished.
        LoadVideoAD();
        return;
    }
    videoAD->show([](const sdk::Reward&) {});  // the video's reward has no effect
}

bool AdsManager::CheckIfRewardedVideoIsReady()
{
    if (gateClosed()) return false;
    // An empty slot answers false without starting a load; only an ad that is held but can no
    // longer be shown is replaced from here.
    if (!videoAD) return false;
    if (videoAD->canShowAd()) return true;
    LoadVideoAD();
    return false;
}

bool AdsManager::CheckIfRewardVideoRewardInterIsLoaded()
{
    if (gateClosed()) return false;
    // Either format is enough, and the video is asked first, the same order in which
    // ShowRewardVideoRewardInter picks one.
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
        // This branch is reached only when the video was not ready, so a new one is requested
        // while the rewarded interstitial takes its place.
        LoadVideoAD();
    } else {
        LoadVideoAD();
        // Nothing is shown in this case. The two loads are staggered, the video at once and the
        // rewarded interstitial a second later.
        invoke("loadRewardedInterstitial", 1.0);
    }
}

}  // namespace bw
