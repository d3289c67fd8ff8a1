// Interstitial slots: five slots loaded at half-second steps, shown in
// order, each reloaded when its ad closes.
#include "ads/AdsFullScreen.h"
#include "ads/AdsManager.h"

namespace bw {

using namespace adsdetail;

// ---- interstitial slots ----

void AdsManager::tryToLoadAllInterstitials()
{
    // Each load goes through its operation's name, which bind ties to loadInterstital for that
    // slot, so a name in the table has to be bound as well.
    for (const InterstitialSlotSpec& spec : kInterstitialTable) invoke(spec.loadOp, spec.delay);
}

void AdsManager::loadInterstital(int slot)
{
    if (gateClosed()) return;
    // The old ad goes before the unit id is looked up, so a slot without an id ends up empty.
    destroyHeld(interstitialAds_.at(slot));
    if (ShowTestAds) {
        loadInterstitialAdCustom(slot, std::string(TestInterstitialUnitId));
        return;
    }
    // The id list may be shorter than the slot table: with three ids, slots 0 to 2 load and slots
    // 3 and 4 are skipped.
    if (interstitialIds.length() > slot) loadInterstitialAdCustom(slot, unitOf(interstitialIds[slot]));
}

void AdsManager::loadInterstitialAdCustom(int slot, const std::string& unitId)
{
    // A failed load leaves the slot empty.
    requestAd<sdk::InterstitialAd>(
        *this, &sdk::AdsSdk::loadInterstitial, sdk(), unitId, CreateAdRequest(),
        [slot](AdsManager& m, std::shared_ptr<sdk::InterstitialAd> ad) {
            store(m.interstitialAds_.at(slot), ad);
            m.RegisterInterEvents(slot, ad);
        },
        nothingLogged);
}

void AdsManager::RegisterInterEvents(int slot, const std::shared_ptr<sdk::InterstitialAd>& ad)
{
    ad->setEvents(fullScreenEvents(*this, ReloadWhen::BeforeClearing, [slot](AdsManager& m) { m.loadInterstital(slot); }));
}

bool AdsManager::showInter(int slot)
{
    // The local copy shares ownership, so the ad outlives the call to show even if its slot is
    // refilled meanwhile.
    const std::shared_ptr<sdk::InterstitialAd> ad = interstitialAds_.at(slot);
    if (!ad || !ad->canShowAd()) return false;
    ad->show();
    tryToLoadAllInterstitials();
    return true;
}

void AdsManager::showInterstitial()
{
    if (gateClosed()) return;
    // The lowest ready slot wins: with 0 and 1 empty and 2 ready, slot 2 is shown and 3 and 4 are
    // not tried. With none ready the request is dropped and only new loads are scheduled.
    for (int k = 0; k < kInterstitialSlots; ++k)
        if (showInter(k)) return;
    tryToLoadAllInterstitials();
}

}  // namespace bw
