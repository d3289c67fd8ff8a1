#pragma once
// The garage's bus browser in scene "MainMenu": one bus at a time on the
// display spot, stepped with Left and Right; shows whether the current bus
// is owned or its price, buys it with cash or asks for a rewarded
// advertisement to get it, and opens the customization panel of the bus.
//
// _index (kept across scenes) is the bus the city mode drives and the one
// the customization purchases act on. It is also written to "SelectedBus"
// at every refresh, so the level scenes decorate the bus they drive.
//
// What the scene gives: Vehicle[k] and VehiclePrice[k] for every garage
// bus k, in the order of the city scene's buses; the display spot
// BusPosition; the current bus's lockImage, buyButton, selectButton and
// BuyCarwithAd; the texts price and totalCoins; Panel[0] (not enough cash)
// and Panel[1]; NOInternetPanel; the three customization panels; the
// menu (for its Garage_Panel) and Engine_sound.
#include "core/CrossSceneState.h"
#include "menu/MainMenu.h"
#include "platform/runtime/Script.h"
#include "platform/services/AudioSource.h"
#include "platform/ui/Text.h"

namespace bw {

class VehicleSelection : public Script {
public:
    CompRef<MainMenu> MainMenuRef;
    ObjList Vehicle;
    List<int> VehiclePrice;
    ObjRef BusPosition;
    ObjRef lockImage;
    ObjRef buyButton;
    ObjRef selectButton;
    ObjRef BuyCarwithAd;
    CompRef<Text> price;
    CompRef<Text> totalCoins;
    ObjList Panel;  // [0] not enough cash, [1] a second message closed by Ok
    ObjRef NOInternetPanel;
    ObjRef Bus01CustomizationPanel;
    ObjRef Bus02CustomizationPanel;
    ObjRef Bus03CustomizationPanel;
    CompRef<AudioSource> Engine_sound;

    // The player asked for the current bus by advertisement; the reward
    // dispatch buys it and clears the request.
    bool BusasReward = false;

    static inline int& _index = CrossSceneState::_index;
    // The live browser, set when it starts; the reward dispatch reaches it here.
    static inline CompRef<VehicleSelection> instance;

    void onStart() override;
    // The balance is read again every frame, after the frame's purchases, so
    // cash spent in a customization panel shows here at once.
    void onLateUpdate() override;

    void Left();
    void Right();
    void Buy();
    void BuyBuswithRewardedAD();
    void Ok();
    void SelectVehicle();

    // Refresh after every operation: owned state or price, balance, the one bus shown.
    void SetVehicle();

    static void bind(Binder<VehicleSelection>& b);

private:
    void DisableAllVehicles();
    void placeCurrentBus();
    Routine NoInternet();
};

}  // namespace bw
