// The garage's steps of the reward dispatch: the bus asked for by
// advertisement, then the decoration groups, each applied once and cleared.
#include "garage/GarageRewards.h"

#include "ads/RewardDispatch.h"
#include "core/CrossSceneState.h"
#include "garage/CustomizationController.h"
#include "garage/VehicleSelection.h"

#include <array>
#include <string>
#include <utility>

namespace bw {

namespace {

using Kind = DecorationKind;

// The customization unlocks, in the order the dispatch applies them.
constexpr std::array<std::pair<int, Kind>, 12> kUnlockOrder{{
    {0, Kind::Flag}, {1, Kind::Flag}, {2, Kind::Flag},
    {0, Kind::Body}, {1, Kind::Body}, {2, Kind::Body},
    {0, Kind::Pattern}, {1, Kind::Pattern}, {2, Kind::Pattern},
    {0, Kind::NumberPlate}, {1, Kind::NumberPlate}, {2, Kind::NumberPlate},
}};

PendingReward busPurchase()
{
    PendingReward r;
    r.name = "VehicleSelection.BusasReward";
    r.requested = [] { return VehicleSelection::instance.alive() && VehicleSelection::instance->BusasReward; };
    // The bus on show becomes free, and Buy records it as owned and refreshes the screen.
    r.apply = [] {
        VehicleSelection& v = *VehicleSelection::instance;
        v.VehiclePrice[CrossSceneState::_index] = 0;
        v.Buy();
    };
    r.clear = [] {
        if (VehicleSelection* v = VehicleSelection::instance.tryGet()) v->BusasReward = false;
    };
    return r;
}

PendingReward customizationUnlock(int bus, Kind kind)
{
    const auto decoration = [bus, kind]() -> CustomizationController::Decoration* {
        CustomizationController* c = CustomizationController::instance.tryGet();
        return c != nullptr ? &c->decoration(bus, kind) : nullptr;
    };
    PendingReward r;
    r.name = "CustomizationController." + decorationKeys(bus, kind).unlock;
    r.requested = [decoration] {
        const auto* d = decoration();
        return d != nullptr && d->reward;
    };
    r.apply = [bus, kind, key = decorationKeys(bus, kind).unlock] {
        CustomizationController& c = *CustomizationController::instance.tryGet();
        auto& d = c.decoration(bus, kind);
        applyRewardUnlock(c.prefs(), d.prices, d.lockImages, key, d.unlockWithAdButton, d.buyButton, d.selectButton);
    };
    r.clear = [decoration] {
        if (auto* d = decoration()) d->reward = false;
    };
    return r;
}

}  // namespace

void registerGarageRewards()
{
    RewardDispatch::setGroup(RewardGroup::BusPurchase, {busPurchase()});
    std::vector<PendingReward> unlocks;
    for (const auto& [bus, kind] : kUnlockOrder) unlocks.push_back(customizationUnlock(bus, kind));
    RewardDispatch::setGroup(RewardGroup::CustomizationUnlocks, std::move(unlocks));
}

}  // namespace bw
