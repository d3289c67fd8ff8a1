// The ads as they stand on screen, and acting on the one that is up.
#include "ads/AdsOnScreen.h"

#include "ads/AdsManager.h"
#include "platform/sdk/SdkHub.h"
#include "platform/sdk/SimAdsSdk.h"

namespace bw {

namespace {
// Each query or action looks up the simulated ads SDK afresh through the world's SdkHub and passes
// the call on to it. Without a hub or a simulation the answer is false, empty or 0. bannerShowing
// also needs AdsManager, which turns a slot name into a view.
sdk::SimAdsSdk* simulation(World& world)
{
    sdk::SdkHub* hub = sdk::SdkHub::find(world);
    return hub != nullptr ? hub->simAds() : nullptr;
}
}  // namespace

bool watchCurrentAd(World& world)
{
    sdk::SimAdsSdk* sim = simulation(world);
    return sim != nullptr && sim->watchCurrentAd();
}

bool closeCurrentAd(World& world)
{
    sdk::SimAdsSdk* sim = simulation(world);
    return sim != nullptr && sim->closeCurrentAd();
}

std::optional<sdk::AdFormat> currentAd(World& world)
{
    sdk::SimAdsSdk* sim = simulation(world);
    return sim != nullptr ? sim->currentAd() : std::nullopt;
}

std::optional<double> currentAdOnScreenAt(World& world)
{
    sdk::SimAdsSdk* sim = simulation(world);
    return sim != nullptr ? sim->currentAdOnScreenAt() : std::nullopt;
}

int adsShown(World& world, sdk::AdFormat format)
{
    sdk::SimAdsSdk* sim = simulation(world);
    return sim != nullptr ? sim->shown(format) : 0;
}

std::optional<bool> bannerShowing(World& world, std::string_view slot)
{
    // The name is resolved first, so an unknown slot gives null even when there is no manager.
    const auto s = AdsManager::findBannerSlot(slot);
    if (!s) return std::nullopt;
    sdk::SimAdsSdk* sim = simulation(world);
    AdsManager* m = AdsManager::instance;
    if (sim == nullptr || m == nullptr) return false;
    const auto& view = m->banner(*s).view;
    // The simulation decides from the view; the manager's own showing flag is not consulted.
    return view != nullptr && sim->onScreen(*view);
}

}  // namespace bw
