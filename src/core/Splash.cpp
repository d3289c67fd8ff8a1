// The splash scene's start-up routine: quality by memory, the timed launch
// steps and the next scene.
#include "core/Splash.h"

#include "core/Ads.h"
#include "core/SaveKeys.h"
#include "core/SceneNames.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/services/Device.h"
#include "platform/services/Quality.h"

namespace bw {

namespace {

void showLaunchBanners()
{
    withAds([](AdsManager& a) { a.showBannerTopRight(); });
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
    withAds([](AdsManager& a) { a.showRectangleBannerBottomLeft(); });
}

}  // namespace

void Splash::onStart()
{
    // Only a stored 1 skips the privacy screen; any other value takes the first-launch path.
    if (prefs().getInt(keys::Privacyload) == 1)
        startRoutine("LoadMainMenu", LoadMainMenu());
    else
        startRoutine("Splash_Scene", Splash_Scene());
    applyGraphics(device().memoryMB());
}

// From 2049 MB up the bands join without a gap or overlap, so one band at most acts there: 4096
// gets level 1, while 4097 gets level 2 and a vertical sync count of 1. The two middle bands set
// the same values, and the bands up to 4096 make no call for vertical sync.
void Splash::applyGraphics(int m) const
{
    // Each band is tested on its own, as the device table lists them.
    if (m <= Device::kLowEndMB) {
        application().setTargetFrameRate(60);
        quality().setQualityLevel(0, true);
    }
    if (m >= 2049 && m <= 3072) {
        application().setTargetFrameRate(60);
        quality().setQualityLevel(1, true);
    }
    if (m >= 3073 && m <= 4096) {
        application().setTargetFrameRate(60);
        quality().setQualityLevel(1, true);
    }
    if (m >= 4097 && m <= 6144) {
        application().setTargetFrameRate(60);
        quality().setQualityLevel(2, true);
        quality().setVSyncCount(1);
    }
    if (m >= 6145) {
        application().setTargetFrameRate(60);
        quality().setQualityLevel(3, true);
        quality().setVSyncCount(1);
    }
}

// The menu loads after 3 + 4 + 4 = 11 seconds of waiting. A low-end device skips the interstitial
// but still sits through the last wait, so the timing is equal on every device.
Routine Splash::LoadMainMenu()
{
    co_await wait(3);
    showLaunchBanners();
    co_await wait(4);
    if (!device().lowEnd()) withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(4);
    SceneManager::of(world()).loadScene(scenes::MainMenu);
}

// The first-launch path is shorter, 3 + 5 = 8 seconds, and shows the banners without an
// interstitial.
Routine Splash::Splash_Scene()
{
    co_await wait(3);
    showLaunchBanners();
    co_await wait(5);
    SceneManager::of(world()).loadScene(scenes::PrivacyPolicy);
}

}  // namespace bw
