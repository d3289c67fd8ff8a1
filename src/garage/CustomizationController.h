#pragma once
// The three customization panels of the garage (scene "MainMenu"), one per
// bus (Bus01, Bus02, Bus03), each with four kinds of decoration: body
// texture, flag, pattern and number plate. Picking an item puts it on the
// bus at once and shows it as owned or for sale; an item for sale can be
// bought with cash, or every item of its kind unlocked by a rewarded
// advertisement (the reward dispatch applies it through `instance`).
//
// The twelve pickers, the twelve advertisement requests and the purchases
// are one operation each over a table of the twelve (bus, kind) pairs; the
// scene names the fields per pair as Bus01bodyTextures, Bus01flagPrices,
// Bus02unlockPatternImages and so on (see kKinds in the source).
//
// Saved keys, per bus and kind (Bus01 and body texture shown): item i
// bought: "Bus01SelectedTextureIndex"+i; the whole kind unlocked by an
// advertisement: "Bus01UnlockColor"; the item last chosen (picked while
// owned): "Bus01SelectedTextureIndex", likewise for flags and number
// plates (patterns are not restored). Item 0 and items priced 0 are owned.
#include "platform/runtime/Script.h"
#include "platform/services/Assets.h"
#include "platform/ui/Text.h"

#include <array>
#include <string>

namespace bw {

enum class DecorationKind { Body = 0, Flag = 1, Pattern = 2, NumberPlate = 3 };

class CustomizationController : public Script {
public:
    static constexpr int kBuses = 3;
    static constexpr int kKinds = 4;

    // One kind of decoration of one bus, as the scene fills it.
    struct Decoration {
        List<TextureRef> textures;  // item i = element i
        List<int> prices;           // cash price of item i; 0 = free
        ObjList lockImages;         // lock overlay of item i
        ObjRef selectButton;
        ObjRef buyButton;
        ObjRef unlockWithAdButton;
        int selected = 0;     // the current choice, set by the picker
        bool reward = false;  // every item asked for by advertisement; cleared once granted
    };
    struct Bus {
        MaterialRef vehicleMaterial;  // body textures, flags and patterns replace its main texture
        MaterialRef NumberPlate;
        std::array<Decoration, kKinds> kinds;
        CompRef<Text> CustomizationPrice;  // "Owned" or the price of the item picked last
        ObjRef NoCoinsPanel;
        ObjRef NOInternetPanel;
    };
    std::array<Bus, kBuses> buses;  // Bus01, Bus02, Bus03

    // The live controller, set when it starts.
    static inline CompRef<CustomizationController> instance;

    void onStart() override;

    // The picker of bus (0..2) and kind: Bus01ChangeTexture, Bus02ChangeTextureFlag, ...
    void pick(int bus, DecorationKind kind, int item);
    // BuyTexture, BuyFlag, ...: the current choice of the bus at _index (0..2; others do nothing).
    void buyForSelectedBus(DecorationKind kind);
    // MiniBusBuyTexture, MiniBusBuyBuyFlag, ...: the current choice of Bus03.
    void buyForBus03(DecorationKind kind);
    // BuyBus01TexturewithRewardedAD, Bus01FlagBuywithRewardedAD, ...
    void requestByAd(int bus, DecorationKind kind);
    void LoadCustomization();

    Decoration& decoration(int bus, DecorationKind kind) { return buses.at(bus).kinds.at(static_cast<int>(kind)); }

    static void bind(Binder<CustomizationController>& b);

private:
    // The picker's steps 2 to 5 for the stored choice (Bus01TextureHandleCustomization, ...).
    void handleCustomization(int bus, DecorationKind kind);
    void buyCustomization(int bus, DecorationKind kind);
    void LoadDefaultTextures();
    void applyStoredUnlocks();
    // One panel of every bus: which is &Bus::NoCoinsPanel or &Bus::NOInternetPanel.
    ObjList panels(ObjRef Bus::*which) const;
    Routine NoInternet();
};

// The saved keys of one bus and kind ("Bus02" and flag: "Bus02SelectedFlagIndex", ...).
struct DecorationKeys {
    std::string purchaseBase;  // + item index: bought with cash
    std::string unlock;        // 1: every item unlocked by an advertisement
    std::string selection;     // the item last chosen; empty for patterns, which are not restored
};
DecorationKeys decorationKeys(int bus, DecorationKind kind);

}  // namespace bw
