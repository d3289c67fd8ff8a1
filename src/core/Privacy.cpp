// The privacy screen's steps: the policy link and the accept that records
// consent and leaves for the menu.
#include "core/Privacy.h"

#include "core/Ads.h"
#include "core/SaveKeys.h"
#include "core/SceneNames.h"
#include "core/SceneTerms.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"

namespace bw {

void Privacy::bind(Binder<Privacy>& b)
{
    b.field("BlackPanel", &Privacy::BlackPanel)
        .field("PrivacyPanel", &Privacy::PrivacyPanel)
        .field("LoadingPanel", &Privacy::LoadingPanel)
        .field("PrivacyPolicyURL", &Privacy::PrivacyPolicyURL);
    b.op("Privacy_Policy", &Privacy::Privacy_Policy).op("LoadGame", &Privacy::LoadGame);
}

void Privacy::onStart()
{
    withAds([](AdsManager& a) { a.showInterstitial(); });
    // Written as the screen opens: a player who quits here is not asked again.
    prefs().setInt(keys::Privacyload, 1);
    withAds([](AdsManager& a) { a.hideBottomLeftBanner(); });
    show(BlackPanel);
    startRoutine("LoadPrivacy", LoadPrivacy());
}

Routine Privacy::LoadPrivacy()
{
    co_await wait(1);
    show(PrivacyPanel);
    hide(BlackPanel);
}

void Privacy::Privacy_Policy()
{
    application().openURL(PrivacyPolicyURL);
}

void Privacy::LoadGame()
{
    startRoutine("GameLaunch", GameLaunch());
    hide(PrivacyPanel);
    show(LoadingPanel);
}

Routine Privacy::GameLaunch()
{
    co_await wait(6);
    SceneManager::of(world()).loadScene(scenes::MainMenu);
}

}  // namespace bw
