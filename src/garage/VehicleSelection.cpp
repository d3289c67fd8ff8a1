// The bus browser: stepping through the buses, buying one with cash or a
// rewarded advertisement, and opening the chosen bus's customization panel.
#include "garage/VehicleSelection.h"

#include "core/Ads.h"
#include "core/Cash.h"
#include "core/SaveKeys.h"
#include "core/SceneTerms.h"
#include "platform/runtime/FailureEndsStep.h"
#include "platform/services/Device.h"

#include <string>

namespace bw {

// The panels' lists and references are checked here so the methods can use them without tests of
// their own: SetVehicle indexes Vehicle and VehiclePrice from the first bus on, and Ok hides both
// Panel[0] and Panel[1], hence a minimum of two.
void VehicleSelection::bind(Binder<VehicleSelection>& b)
{
    b.field("MainMenuRef", &VehicleSelection::MainMenuRef).required()
        .field("Vehicle", &VehicleSelection::Vehicle).minCount(1)
        .field("VehiclePrice", &VehicleSelection::VehiclePrice).minCount(1).nonNegative()
        .field("BusPosition", &VehicleSelection::BusPosition).required()
        .field("lockImage", &VehicleSelection::lockImage).required()
        .field("buyButton", &VehicleSelection::buyButton).required()
        .field("selectButton", &VehicleSelection::selectButton).required()
        .field("BuyCarwithAd", &VehicleSelection::BuyCarwithAd).required()
        .field("price", &VehicleSelection::price).required()
        .field("totalCoins", &VehicleSelection::totalCoins).required()
        .field("Panel", &VehicleSelection::Panel).minCount(2)
        .field("NOInternetPanel", &VehicleSelection::NOInternetPanel).required()
        .field("Bus01CustomizationPanel", &VehicleSelection::Bus01CustomizationPanel).required()
        .field("Bus02CustomizationPanel", &VehicleSelection::Bus02CustomizationPanel).required()
        .field("Bus03CustomizationPanel", &VehicleSelection::Bus03CustomizationPanel).required()
        .field("Engine_sound", &VehicleSelection::Engine_sound).required()
        .field("BusasReward", &VehicleSelection::BusasReward);
    b.staticField("_index", &CrossSceneState::_index);
    b.op("Left", &VehicleSelection::Left)
        .op("Right", &VehicleSelection::Right)
        .op("Buy", &VehicleSelection::Buy)
        .op("BuyBuswithRewardedAD", &VehicleSelection::BuyBuswithRewardedAD)
        .op("Ok", &VehicleSelection::Ok)
        .op("SelectVehicle", &VehicleSelection::SelectVehicle);
}

void VehicleSelection::onStart()
{
    instance = CompRef<VehicleSelection>(this);
    time().setTimeScale(1);
    device().setScreenSleepTimeout(Device::NeverSleep);
    // Must come before SetVehicle, which reads this same key; on a fresh store bus 0 would
    // otherwise be offered for sale.
    prefs().setInt(prefKey(keys::Vehicle, 0), 1);  // the first bus is always owned
    SetVehicle();
}

void VehicleSelection::onLateUpdate()
{
    // A failed read or a missing text drops only this frame's refresh; the next frame tries again.
    failureEndsStepSilently([&] { totalCoins->setText(std::to_string(prefs().getInt(keys::Total_Cash))); });
}

void VehicleSelection::SetVehicle()
{
    // Ownership is exactly the value 1; with any other stored value the bus counts as for sale,
    // and its price, lock and both ways to buy are shown.
    if (prefs().getInt(prefKey(keys::Vehicle, _index)) == 1) {
        price->setText("Owned");
        hide(lockImage);
        hide(buyButton);
        hide(BuyCarwithAd);
        show(selectButton);
    } else {
        price->setText(std::to_string(VehiclePrice[_index]));
        show(lockImage);
        show(buyButton);
        show(BuyCarwithAd);
        hide(selectButton);
    }
    totalCoins->setText(std::to_string(prefs().getInt(keys::Total_Cash)));
    // All buses are hidden before the current one is shown. The other way round, the current bus
    // would be hidden as well.
    DisableAllVehicles();
    show(Vehicle[_index]);
    // The level scenes decorate the bus the garage shows, which is the one they drive.
    prefs().setInt(keys::SelectedBus, _index);
}

void VehicleSelection::DisableAllVehicles()
{
    // Stops at the first bus that is gone; the refresh goes on.
    failureEndsStepSilently([&] {
        hide(Vehicle);
    });
}

void VehicleSelection::placeCurrentBus()
{
    // Uses _index as it stands, so callers step it first and refresh afterwards: the new bus is
    // moved to the display spot before SetVehicle shows it. The bus shown at start does not pass
    // through here and keeps the pose the scene gave it.
    Vehicle[_index]->setPose(BusPosition->position(), BusPosition->rotation());
    Engine_sound->play();
}

void VehicleSelection::Left()
{
    // The browser does not wrap: at bus 0 the index stays, no sound plays, and only the refresh
    // runs.
    if (_index > 0) {
        --_index;
        placeCurrentBus();
    }
    if (_index == 0) log().info("ok8");
    SetVehicle();
}

void VehicleSelection::Right()
{
    // With three buses the last index is 2, and 2 < 2 is false, so a further step right stays on
    // that bus.
    if (_index < Vehicle.length() - 1) {
        ++_index;
        placeCurrentBus();
    }
    SetVehicle();
}

void VehicleSelection::Buy()
{
    const std::string owned = prefKey(keys::Vehicle, _index);
    // An owned bus is never charged twice; the call then falls through to the refresh.
    if (prefs().getInt(owned) != 1) {
        const int balance = prefs().getInt(keys::Total_Cash);
        const int cost = VehiclePrice[_index];
        // A balance equal to the price is enough: 500 cash buys a bus priced 500, while 499 brings
        // up the message for 3 seconds and leaves the store unchanged.
        if (balance < cost) {
            startRoutine("Paneloff", showFor(Panel[0], 3));
        } else {
            // Written in one frame, so they reach the save together.
            prefs().setInt(keys::Total_Cash, cashAfter(balance, -static_cast<long long>(cost)));
            prefs().setInt(owned, 1);
        }
    }
    SetVehicle();
}

void VehicleSelection::Ok()
{
    hide(Panel[0]);
    hide(Panel[1]);
}

void VehicleSelection::SelectVehicle()
{
    // One panel per bus: Bus01 for _index 0, Bus02 for 1, Bus03 for 2. The
    // garage panel is hidden only when a customization panel takes its place.
    const ObjRef panels[] = {Bus01CustomizationPanel, Bus02CustomizationPanel, Bus03CustomizationPanel};
    if (_index < 0 || _index > 2) return;
    hide(MainMenuRef->Garage_Panel);
    // One pass both opens and closes: for _index 1 the second panel is turned on and the first and
    // third off, so a panel left open for another bus does not stay up.
    for (int k = 0; k < 3; ++k) panels[k]->setActive(k == _index);
}

void VehicleSelection::BuyBuswithRewardedAD()
{
    // Raised before any advertisement is shown, so the request is already in place when a reward
    // arrives.
    BusasReward = true;
    if (device().network() == NetworkReachability::NotReachable) startRoutine("NoInternet", NoInternet());
    // Nothing is shown unless an advertisement is already loaded. The connection check above only
    // starts the notice and does not end the call.
    withAds([](AdsManager& a) {
        if (a.checkIfRewardedInterstitialIsLoaded()) a.ShowRewardedInterstitial();
    });
}

Routine VehicleSelection::NoInternet()
{
    // The notice waits half a second and is then shown for two.
    co_await wait(0.5);
    co_await showFor(NOInternetPanel, 2);
}

}  // namespace bw
