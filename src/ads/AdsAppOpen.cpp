// The app-open ad: loaded after initialisation, shown on return to the
// foreground unless another ad is showing, with the banners hidden meanwhile.
#include "ads/AdsFullScreen.h"
#include "ads/AdsManager.h"

namespace bw {

using namespace adsdetail;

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
    loadFormat(*this, &AdsManager::thisAppOpenAd, &sdk::AdsSdk::loadAppOpen, sdk(),
               ShowTestAds ? std::string(TestAppOpenUnitId) : unitOf(appOpenAdID), CreateAdRequest(),
               &AdsManager::RegisterAppOpenEventHandlers, [](const std::optional<sdk::AdError>& error) {
                   Log::get().errorf("App-open ad failed to load: {}",
                                     error ? error->message : std::string("no ad was returned"));
               });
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
    events.contentFailed = onMainThread<const sdk::AdError&>(*this, [forget](AdsManager& m, const sdk::AdError&) {
        forget(m);
        m.isShowingAppOpenAd = false;
        m.ShowBannersForAppOpenAd();
    });
    ad->setEvents(std::move(events));
}

}  // namespace bw
