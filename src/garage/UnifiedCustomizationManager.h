#pragma once
// The garage's table-driven customization screen (scene "MainMenu"): one
// record per bus (BusCustomization) and one set of buttons; a decoration is
// addressed by kind (0 body texture, 1 flag, 2 pattern, 3 number plate) and
// item index. It previews an item on the bus's material, shows it as owned
// or for sale, and buys it with cash under keys of its own:
// "Bus"+b+"Unlocked"+kind+i (1 = bought). An item priced 0 is owned; item 0
// is not free otherwise.
//
// The screen works on the garage's current bus: it follows _index when the
// bus browser changes it, without touching the bus's look, so a preview
// stays until the player picks another item. Number plates preview on the
// bus's number-plate material and are priced and bought like the rest.
// Select makes the picked item (when owned) the bus's chosen look, the one
// the level scenes put on it; Buy buys the item picked last.
#include "platform/runtime/Script.h"
#include "platform/services/Assets.h"
#include "platform/ui/Text.h"

#include <string>

namespace bw {

// One bus's items, prices and lock overlays, by kind.
class BusCustomization : public Component {
public:
    List<TextureRef> bodyTextures, flagTextures, patternTextures, numberPlateTextures;
    List<int> bodyPrices, flagPrices, patternPrices, numberPlatePrices;
    ObjList unlockBodyImages, unlockFlagImages, unlockPatternImages, unlockNumberPlateImages;

    // The lists of a kind (0..3); another kind throws IndexOutOfRange.
    List<TextureRef>& textures(int kind);
    List<int>& prices(int kind);
    ObjList& lockImages(int kind);

    static void bind(Binder<BusCustomization>& b);
};

class UnifiedCustomizationManager : public Script {
public:
    static constexpr int kKinds = 4;

    List<CompRef<BusCustomization>> buses;  // element b = bus b
    List<MaterialRef> busMaterials;         // body material of bus b
    List<MaterialRef> NumberPlatematerials; // number-plate material of bus b
    ObjRef SelectButtonCustom;
    ObjRef BuyButtonCustom;
    ObjRef unlockWithAdButton;
    ObjRef Exitbutton;
    CompRef<Text> CustomizationPrice;
    ObjRef Panel;  // not enough cash

    int selectedBusIndex = 0;
    int selectedBodyIndex = 0;
    int selectedFlagIndex = 0;
    int selectedPatternIndex = 0;
    int selectedNumberPlateIndex = 0;

    static inline CompRef<UnifiedCustomizationManager> instance;

    void onStart() override;
    void onUpdate() override;

    void ChangeBodyTexture(int item);
    void ChangeFlag(int item);
    void ChangePattern(int item);
    void ChangeNumberPlate(int item);
    void ChangeTexture(int kind, int item);
    void PurchaseTexture(int kind, int item);
    void BuyWithAd(int kind);
    void SelectBus(int bus);
    void UpdateCustomizationPanel();
    // The buy and select buttons: the item picked last.
    void BuyPicked();
    void SelectPicked();

    // "Bus"+b+"Unlocked"+kind+i.
    static std::string purchaseKey(int bus, int kind, int item);

    static void bind(Binder<UnifiedCustomizationManager>& b);

private:
    BusCustomization& bus() { return *buses[selectedBusIndex]; }
    int& pickedOf(int kind);
    void LoadDefaultTexture();
    void HandleCustomization(int kind, int item);
    void UpdateButtons(int kind);

    int pickedKind_ = 0;
    int followedIndex_ = 0;  // the garage's bus the screen last followed
};

}  // namespace bw
