// The table-driven customization screen: previews, cash purchases and the
// rewarded-video unlock of a decoration kind, per bus record.
#include "garage/UnifiedCustomizationManager.h"

#include "core/Ads.h"
#include "core/Cash.h"
#include "core/CrossSceneState.h"
#include "core/SaveKeys.h"
#include "core/SceneTerms.h"
#include "garage/CustomizationController.h"
#include "garage/LoadCustomization.h"
#include "garage/VehicleSelection.h"
#include "platform/runtime/FailureEndsStep.h"

#include <array>

namespace bw {

namespace {

// A BusCustomization's lists by kind, in kind order.
struct KindLists {
    // Pointers to members name a list without an object; the accessors below apply them to the
    // record they are called on.
    List<TextureRef> BusCustomization::*textures;
    List<int> BusCustomization::*prices;
    ObjList BusCustomization::*lockImages;
};
// The row order, body 0, flag 1, pattern 2 and number plate 3, must match both DecorationKind, to
// which SelectPicked casts a kind number, and the array in pickedOf.
constexpr std::array<KindLists, UnifiedCustomizationManager::kKinds> kLists{{
    {&BusCustomization::bodyTextures, &BusCustomization::bodyPrices, &BusCustomization::unlockBodyImages},
    {&BusCustomization::flagTextures, &BusCustomization::flagPrices, &BusCustomization::unlockFlagImages},
    {&BusCustomization::patternTextures, &BusCustomization::patternPrices, &BusCustomization::unlockPatternImages},
    {&BusCustomization::numberPlateTextures, &BusCustomization::numberPlatePrices,
     &BusCustomization::unlockNumberPlateImages},
}};
constexpr int kNumberPlate = 3;

// The one range check for kind numbers. The list accessors and pickedOf go through it, so a kind
// of 4 throws here instead of reading past a table.
const KindLists& listsOf(int kind)
{
    if (kind < 0 || kind >= UnifiedCustomizationManager::kKinds)
        throw IndexOutOfRange("decoration kind " + std::to_string(kind) + " is not 0 to 3");
    return kLists[kind];
}

}  // namespace

// ---- BusCustomization ---------------------------------------------------------------

List<TextureRef>& BusCustomization::textures(int kind)
{
    // The call binds tighter than ->*, so the row is looked up first and its member pointer is
    // then applied to this record.
    return this->*listsOf(kind).textures;
}
List<int>& BusCustomization::prices(int kind)
{
    return this->*listsOf(kind).prices;
}
ObjList& BusCustomization::lockImages(int kind)
{
    return this->*listsOf(kind).lockImages;
}

void BusCustomization::bind(Binder<BusCustomization>& b)
{
    using B = BusCustomization;
    // Body textures and flags need at least one entry because LoadDefaultTexture reads element 0
    // of both. Patterns and number plates may be empty, as nothing reads them until one is picked.
    b.field("bodyTextures", &B::bodyTextures).minCount(1)
        .field("flagTextures", &B::flagTextures).minCount(1)
        .field("patternTextures", &B::patternTextures)
        .field("numberPlateTextures", &B::numberPlateTextures)
        .field("bodyPrices", &B::bodyPrices).nonNegative()
        .field("flagPrices", &B::flagPrices).nonNegative()
        .field("patternPrices", &B::patternPrices).nonNegative()
        .field("numberPlatePrices", &B::numberPlatePrices).nonNegative()
        .field("unlockBodyImages", &B::unlockBodyImages)
        .field("unlockFlagImages", &B::unlockFlagImages)
        .field("unlockPatternImages", &B::unlockPatternImages)
        .field("unlockNumberPlateImages", &B::unlockNumberPlateImages);
}

// ---- the manager ------------------------------------------------------------------------

void UnifiedCustomizationManager::bind(Binder<UnifiedCustomizationManager>& b)
{
    using U = UnifiedCustomizationManager;
    b.field("buses", &U::buses).minCount(1)
        .field("busMaterials", &U::busMaterials).minCount(1)
        .field("NumberPlatematerials", &U::NumberPlatematerials)
        .field("SelectButtonCustom", &U::SelectButtonCustom).required()
        .field("BuyButtonCustom", &U::BuyButtonCustom).required()
        .field("unlockWithAdButton", &U::unlockWithAdButton).required()
        .field("Exitbutton", &U::Exitbutton).required()
        .field("CustomizationPrice", &U::CustomizationPrice).required()
        .field("Panel", &U::Panel).required()
        .field("selectedBusIndex", &U::selectedBusIndex)
        .field("selectedBodyIndex", &U::selectedBodyIndex)
        .field("selectedFlagIndex", &U::selectedFlagIndex)
        .field("selectedPatternIndex", &U::selectedPatternIndex)
        .field("selectedNumberPlateIndex", &U::selectedNumberPlateIndex);
    // Each operation ends silently at an index beyond a list.
    const auto guarded = [](void (U::*fn)(int)) {
        // Turns a member function taking one int into an operation with the guard around it. The
        // pointer is captured by value because the operation outlives this call.
        return [fn](U& u, int arg) { failureEndsStepSilently([&] { (u.*fn)(arg); }); };
    };
    b.opVia("ChangeBodyTexture", guarded(&U::ChangeBodyTexture))
        .opVia("ChangeFlag", guarded(&U::ChangeFlag))
        .opVia("ChangePattern", guarded(&U::ChangePattern))
        .opVia("ChangeNumberPlate", guarded(&U::ChangeNumberPlate))
        .opVia("BuyWithAd", guarded(&U::BuyWithAd))
        .opVia("SelectBus", guarded(&U::SelectBus))
        .opVia("UpdateCustomizationPanel", [](U& u) { failureEndsStepSilently([&] { u.UpdateCustomizationPanel(); }); })
        .opVia("BuyPicked", [](U& u) { failureEndsStepSilently([&] { u.BuyPicked(); }); })
        .opVia("SelectPicked", [](U& u) { failureEndsStepSilently([&] { u.SelectPicked(); }); });
}

// These bought marks are separate from the ones decorationKeys names; the two screens share only
// the selection keys, written in SelectPicked.
std::string UnifiedCustomizationManager::purchaseKey(int bus, int kind, int item)
{
    return prefKey("Bus", bus, "Unlocked", kind, item);
}

// Returns a reference so that ChangeTexture can store a pick through it while the buying and
// selecting steps read it back.
int& UnifiedCustomizationManager::pickedOf(int kind)
{
    int* picked[] = {&selectedBodyIndex, &selectedFlagIndex, &selectedPatternIndex, &selectedNumberPlateIndex};
    // Has to run before the array is indexed, since a plain array does no checking of its own.
    listsOf(kind);  // throws for another kind
    return *picked[kind];
}

void UnifiedCustomizationManager::onStart()
{
    instance = CompRef<UnifiedCustomizationManager>(this);
    // Starts from this screen's own bus, so the first update switches over if the garage is
    // showing a different one.
    followedIndex_ = selectedBusIndex;
    failureEndsStepSilently([&] {
        LoadDefaultTexture();
        UpdateCustomizationPanel();
    });
}

void UnifiedCustomizationManager::onUpdate()
{
    // Follow the bus the garage shows; the bus keeps whatever look the player gave it.
    const int garageBus = CrossSceneState::_index;
    if (garageBus == followedIndex_) return;
    // Recorded before the range check, so an index with no bus record is looked at once and not on
    // every update. With three records, a garage index of 3 is noted here while selectedBusIndex
    // keeps its last valid value.
    followedIndex_ = garageBus;
    if (garageBus < 0 || garageBus >= buses.length()) return;
    selectedBusIndex = garageBus;
    // Refreshes only the lock overlays for the new bus; no texture is set on this path.
    failureEndsStepSilently([&] { UpdateCustomizationPanel(); });
}

// Puts the selected bus's first body texture in the main slot and its first flag in the flag slot,
// the same slot the level script uses, so neither replaces the other.
void UnifiedCustomizationManager::LoadDefaultTexture()
{
    Material& material = *busMaterials[selectedBusIndex];
    material.setMainTexture(bus().bodyTextures[0]);
    material.setTexture(LoadCustomization::kFlagSlot, bus().flagTextures[0]);
}

// ---- previews ----------------------------------------------------------------------------

void UnifiedCustomizationManager::ChangeBodyTexture(int item)
{
    ChangeTexture(0, item);
}
void UnifiedCustomizationManager::ChangeFlag(int item)
{
    ChangeTexture(1, item);
}
void UnifiedCustomizationManager::ChangePattern(int item)
{
    ChangeTexture(2, item);
}
void UnifiedCustomizationManager::ChangeNumberPlate(int item)
{
    ChangeTexture(kNumberPlate, item);
}

void UnifiedCustomizationManager::ChangeTexture(int kind, int item)
{
    // The pick and its kind are remembered before anything else, because BuyPicked and
    // SelectPicked take no arguments and act on these two values.
    pickedOf(kind) = item;
    pickedKind_ = kind;
    // Flags and patterns go to the main texture too; number plates to the plate's material.
    const TextureRef texture = bus().textures(kind)[item];
    // An empty texture entry leaves the material as it was, yet the buttons and price below are
    // still updated for the item.
    if (texture) {
        // Only the list the kind needs is indexed, so NumberPlatematerials may stay empty as long
        // as no plate with a texture is picked.
        const MaterialRef& material =
            kind == kNumberPlate ? NumberPlatematerials[selectedBusIndex] : busMaterials[selectedBusIndex];
        material->setMainTexture(texture);
    }
    HandleCustomization(kind, item);
}

void UnifiedCustomizationManager::HandleCustomization(int kind, int item)
{
    const int price = bus().prices(kind)[item];
    // Ownership here rests on the price and the bought mark alone; item 0 has no special standing.
    // An item 0 priced 100 is for sale until its mark is 1, and one priced 0 is owned from the
    // start.
    const bool forSale = price != 0 && prefs().getInt(purchaseKey(selectedBusIndex, kind, item)) != 1;
    // Exit stays shown for an item for sale too: the screen never leaves the
    // player without a way back.
    show(Exitbutton);
    if (forSale) {
        hide(SelectButtonCustom);
        show(BuyButtonCustom);
        show(unlockWithAdButton);
        CustomizationPrice->setText(std::to_string(price));
    } else {
        show(SelectButtonCustom);
        hide(BuyButtonCustom);
        hide(unlockWithAdButton);
        CustomizationPrice->setText("Owned");
    }
}

// ---- purchases and choices -------------------------------------------------------------------

void UnifiedCustomizationManager::PurchaseTexture(int kind, int item)
{
    const int price = bus().prices(kind)[item];
    const int balance = prefs().getInt(keys::Total_Cash);
    // Only a balance below the price is refused. With 300 in cash an item at 300 is bought and 0
    // remains; at 301 the panel is shown and nothing is written.
    if (balance < price) {
        startRoutine("Paneloff", showFor(Panel, 2));
        return;
    }
    // Written in one frame, so they reach the save together.
    prefs().setInt(keys::Total_Cash, cashAfter(balance, -static_cast<long long>(price)));
    // HandleCustomization, SelectPicked and UpdateButtons all read this mark, so from here on each
    // of them treats the item as owned.
    prefs().setInt(purchaseKey(selectedBusIndex, kind, item), 1);
    // Lifts this item's lock directly; the other overlays do not depend on this purchase, so no
    // full refresh is needed.
    hide(bus().lockImages(kind)[item]);
    hide(BuyButtonCustom);
    hide(unlockWithAdButton);
    show(SelectButtonCustom);
}

void UnifiedCustomizationManager::BuyPicked()
{
    // Buys the item previewed last, of whichever kind that was, on the bus selected at this
    // moment.
    PurchaseTexture(pickedKind_, pickedOf(pickedKind_));
}

void UnifiedCustomizationManager::SelectPicked()
{
    const int item = pickedOf(pickedKind_);
    const int price = bus().prices(pickedKind_)[item];
    // A preview may show an item that is not owned. Testing again here keeps such an item from
    // being saved as the bus's choice.
    if (price != 0 && prefs().getInt(purchaseKey(selectedBusIndex, pickedKind_, item)) != 1) return;
    // The chosen body texture, flag and plate are what the level scenes put on the bus.
    const std::string key = decorationKeys(selectedBusIndex, static_cast<DecorationKind>(pickedKind_)).selection;
    // The key is empty for patterns, so selecting one stores nothing.
    if (!key.empty()) prefs().setInt(key, item);
}

void UnifiedCustomizationManager::BuyWithAd(int kind)
{
    // The video's reward unlocks nothing.
    withAds([](AdsManager& a) { a.ShowRewardedVideoAd(); });
}

void UnifiedCustomizationManager::SelectBus(int index)
{
    // The shared index is set before the bus browser is refreshed below, so that both screens
    // agree on the bus.
    CrossSceneState::_index = index;
    selectedBusIndex = index;
    // Marks the change as already followed; otherwise the next update would take it for a switch
    // made in the garage and refresh the panel a second time.
    followedIndex_ = index;
    // The bus browser shows the bus chosen here.
    if (VehicleSelection* v = VehicleSelection::instance.tryGet()) v->SetVehicle();
    // Choosing a bus here puts its default body texture and flag back on, unlike following the
    // garage's bus in onUpdate, which leaves the look alone.
    LoadDefaultTexture();
    UpdateCustomizationPanel();
}

void UnifiedCustomizationManager::UpdateCustomizationPanel()
{
    for (int kind = 0; kind < kKinds; ++kind) UpdateButtons(kind);
}

// Sets the lock overlays of one kind, not the select and buy buttons, which HandleCustomization
// handles.
void UnifiedCustomizationManager::UpdateButtons(int kind)
{
    BusCustomization& b = bus();
    const ObjList& locks = b.lockImages(kind);
    // The number of overlays drives the loop, so the price list must be at least as long. With
    // four overlays, prices 0 to 3 are read.
    for (int i = 0; i < locks.length(); ++i) {
        const bool forSale = b.prices(kind)[i] != 0 && prefs().getInt(purchaseKey(selectedBusIndex, kind, i)) != 1;
        // Sets each overlay both ways, so locks left over from an earlier state are cleared as
        // well as shown: an item priced 200 is locked until its mark is 1, and a free one is never
        // locked.
        locks[i]->setActive(forSale);
    }
}

}  // namespace bw
