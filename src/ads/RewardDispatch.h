#pragma once
// The pending rewards a rewarded interstitial's reward is applied to.
//
// Screens that offer a reward own a flag each ("mat3", "BusasReward",
// "Bus01FlagReward", ...) and register it here once, in their module's
// type registration. One second after the reward, the ads manager runs
// RewardDispatch::run(), which walks the groups in order (the mini-bus
// offers, the bus purchase, the customization unlocks) and, within a
// group, the entries in the order given:
//
//   - not requested: skipped;
//   - requested, but screenLive says its screen is gone: the request is
//     dropped (clear) and the walk goes on, so a stale request from a
//     scene that has been left never blocks the rewards after it;
//   - requested: apply, then clear, so each request is granted once.
//
// Everything runs inside one guard: when requested, apply or clear throws
// (a scene object the step touches is gone), the walk ends there without a
// message and the steps before it stay applied. Main thread only.
#include "platform/runtime/GameObject.h"
#include "platform/store/PreferenceStore.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

enum class RewardGroup { MiniBusOffers, BusPurchase, CustomizationUnlocks };

struct PendingReward {
    std::string name;                   // for dumps and tests: "VehicleSelection.BusasReward"
    std::function<bool()> requested;    // the screen's flag
    std::function<bool()> screenLive;   // null: the flag has no screen to outlive
    std::function<void()> apply;
    std::function<void()> clear;        // null: the flag stays set after the reward
};

class RewardDispatch {
public:
    // Replaces the entries of a group (registering twice is harmless).
    static void setGroup(RewardGroup group, std::vector<PendingReward> entries);
    static void clearAll();
    // Every registered entry's name, in walk order.
    static std::vector<std::string> names();
    // The walk described above.
    static void run();
};

// The customization screen's unlock of one decoration group: every price
// 0, every lock image hidden, the unlock key written as 1, the
// unlock-with-ad and buy buttons hidden and the select button shown, in
// this order. A missing object throws MissingReference, ending the walk.
template <typename Prices>
void applyRewardUnlock(PreferenceStore& store, Prices& prices, const ObjList& lockImages, std::string_view key,
                       ObjRef unlockWithAdButton, ObjRef buyButton, ObjRef selectButton)
{
    for (auto& price : prices) price = 0;
    for (ObjRef image : lockImages) image->setActive(false);
    store.setInt(key, 1);
    unlockWithAdButton->setActive(false);
    buyButton->setActive(false);
    selectButton->setActive(true);
}

}  // namespace bw
