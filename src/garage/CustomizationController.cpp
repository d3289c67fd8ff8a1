// The three customization panels: the twelve pickers, purchases and
// advertisement requests as operations over one table of (bus, kind) sets,
// and the stored unlocks re-applied at start.
#include "garage/CustomizationController.h"

#include "core/Ads.h"
#include "core/Cash.h"
#include "core/CrossSceneState.h"
#include "core/SaveKeys.h"
#include "core/SceneTerms.h"
#include "platform/runtime/FailureEndsStep.h"
#include "platform/services/Device.h"

#include <fmt/format.h>

#include <string>
#include <utility>

namespace bw {

namespace {

using Kind = DecorationKind;
// Binding and the button updates loop over this list, so a kind left out here would get neither
// fields nor pickers in the scene.
constexpr std::array<Kind, 4> kAllKinds{Kind::Body, Kind::Flag, Kind::Pattern, Kind::NumberPlate};
// Indexed by bus number, 0 to 2. Bus 1 is "Bus02", so the number in a name is one higher than its
// index.
constexpr std::array<const char*, CustomizationController::kBuses> kBusNames{"Bus01", "Bus02", "Bus03"};

// What the scene and the saves call each field, operation and key of a kind;
// "{}" stands for the bus ("Bus01").
struct KindNames {
    const char* textures;
    const char* prices;
    const char* lockImages;
    const char* selectButton;
    const char* buyButton;
    const char* unlockWithAdButton;
    const char* selected;
    const char* reward;
    const char* picker;
    const char* adRequest;
    const char* buy;
    const char* buyBus03;
    // Serves two purposes: with an item index appended it is that item's bought mark, and for a
    // restored kind the bare name holds the chosen item.
    const char* purchaseBase;
    const char* unlockKey;
    bool restored;  // the choice has a selection key that LoadCustomization reads
};

// The rows must stay in DecorationKind order, because namesOf uses the enum value as the index.
// The uneven spellings are the very names that scene fields, wired buttons and saves are matched
// by, so tidying one would cut it off from its stored data.
constexpr std::array<KindNames, 4> kKinds{{
    {"{}bodyTextures", "{}texturePrices", "{}unlockImageTexture", "{}SelectTextureButtonCustom",
     "{}BuyTextureButtonCustom", "{}unlockWithAdButtonTexture", "{}selectedTextureIndex", "{}PaintColorasReward",
     "{}ChangeTexture", "Buy{}TexturewithRewardedAD", "BuyTexture", "MiniBusBuyTexture", "{}SelectedTextureIndex",
     "{}UnlockColor", true},
    {"{}Flagtextures", "{}flagPrices", "{}unlockImageFlags", "{}SelectFlagButtonCustom", "{}BuyFlagButtonCustom",
     "{}unlockWithAdButtonFlag", "{}selectedFlagIndex", "{}FlagReward", "{}ChangeTextureFlag",
     "{}FlagBuywithRewardedAD", "BuyFlag", "MiniBusBuyBuyFlag", "{}SelectedFlagIndex", "{}UnlockFlags", true},
    {"{}Patterntextures", "{}PatternPrices", "{}unlockPatternImages", "{}SelectPatternButtonCustom",
     "{}BuyPatternButtonCustom", "{}unlockWithAdButtonPattern", "{}selectedPatternIndex",
     "{}TexturePatternasReward", "{}ChangeTexturePattern", "Buy{}PatternwithRewardedAD", "BuyPattern",
     "MiniBusBuyPattern", "{}SelectedPatternIndex", "{}UnlockPattern", false},
    {"{}NumberPlatetextures", "{}NoPlatePrices", "{}unlockNoPlateImages", "{}SelectNoPlateButtonCustom",
     "{}BuyNoPlateButtonCustom", "{}unlockWithAdButtonNoPlate", "{}selectedNoPlateIndex", "{}NoPlateasReward",
     "{}ChangeNumberPlate", "Buy{}NoPlatewithRewardedAD", "BuyNumberPlate", "MiniBusBuyNumberPlate",
     "{}NumberPlateIndex", "{}UnlockNoPlate", true},
}};

const KindNames& namesOf(Kind kind)
{
    return kKinds[static_cast<int>(kind)];
}

// Fills the bus into a pattern: "{}Flagtextures" with bus 1 gives "Bus02Flagtextures". The pattern
// comes from a table at run time, hence fmt::runtime in place of a format string checked while
// compiling. The bus is not range-checked here, so callers must pass 0 to 2.
std::string named(const char* pattern, int bus)
{
    return fmt::format(fmt::runtime(pattern), kBusNames[bus]);
}

// The stored advertisement unlocks are re-applied at start in this order.
constexpr std::array<std::pair<int, Kind>, 12> kStartUnlockOrder{{
    {2, Kind::Flag}, {1, Kind::Flag}, {0, Kind::Flag},
    {0, Kind::Body}, {1, Kind::Body}, {2, Kind::Body},
    {0, Kind::Pattern}, {1, Kind::Pattern}, {2, Kind::Pattern},
    {0, Kind::NumberPlate}, {1, Kind::NumberPlate}, {2, Kind::NumberPlate},
}};

// The zero-based index of the third bus, not the number in its name.
constexpr int kBus03 = 2;
constexpr const char* kEmissionMap = "_EmissionMap";

// Bus03's body material glows with its decoration too.
void putOnMaterial(Material& material, int bus, const TextureRef& texture)
{
    material.setMainTexture(texture);
    if (bus == kBus03) material.setTexture(kEmissionMap, texture);
}

}  // namespace

// For bus 1 and flags this gives the purchase base "Bus02SelectedFlagIndex", the unlock key
// "Bus02UnlockFlags" and a selection key equal to the base. The reward dispatch, the level script
// and the table-driven screen build their keys through this function too, so a change here reaches
// all of them.
DecorationKeys decorationKeys(int bus, DecorationKind kind)
{
    const KindNames& n = namesOf(kind);
    const std::string base = named(n.purchaseBase, bus);
    // An empty selection marks a kind whose choice is not stored; callers must test for it before
    // writing.
    return {base, named(n.unlockKey, bus), n.restored ? base : std::string()};
}

void CustomizationController::bind(Binder<CustomizationController>& b)
{
    using C = CustomizationController;
    // The accessors and operations capture bus, k and kind by value, since they are called long
    // after the loop variables are gone.
    for (int bus = 0; bus < kBuses; ++bus) {
        // Drops "Bus" and keeps the digits, so bus 0 binds "vehicleMaterial01".
        const std::string number = std::string(kBusNames[bus]).substr(3);  // "01"
        b.fieldVia("vehicleMaterial" + number, [bus](auto& c) -> auto& { return c.buses[bus].vehicleMaterial; })
            .required();
        b.fieldVia(named("{}NumberPlate", bus), [bus](auto& c) -> auto& { return c.buses[bus].NumberPlate; })
            .required();
        for (const Kind kind : kAllKinds) {
            const KindNames& n = namesOf(kind);
            const int k = static_cast<int>(kind);
            // Item 0 is always read: the default looks and the always-owned first item.
            b.fieldVia(named(n.textures, bus), [bus, k](auto& c) -> auto& { return c.buses[bus].kinds[k].textures; })
                .minCount(1);
            b.fieldVia(named(n.prices, bus), [bus, k](auto& c) -> auto& { return c.buses[bus].kinds[k].prices; })
                .minCount(1)
                .nonNegative();
            b.fieldVia(named(n.lockImages, bus), [bus, k](auto& c) -> auto& { return c.buses[bus].kinds[k].lockImages; })
                .minCount(1);
            b.fieldVia(named(n.selectButton, bus), [bus, k](auto& c) -> auto& { return c.buses[bus].kinds[k].selectButton; })
                .required();
            b.fieldVia(named(n.buyButton, bus), [bus, k](auto& c) -> auto& { return c.buses[bus].kinds[k].buyButton; })
                .required();
            b.fieldVia(named(n.unlockWithAdButton, bus), [bus, k](auto& c) -> auto& { return c.buses[bus].kinds[k].unlockWithAdButton; })
                .required();
            b.fieldVia(named(n.selected, bus), [bus, k](auto& c) -> auto& { return c.buses[bus].kinds[k].selected; });
            b.fieldVia(named(n.reward, bus), [bus, k](auto& c) -> auto& { return c.buses[bus].kinds[k].reward; });
            // The item number comes from the wired button. A failure in pick ends that one press
            // and goes no further.
            b.opVia(named(n.picker, bus), [bus, kind](C& c, int item) { failureEndsStepSilently([&] { c.pick(bus, kind, item); }); });
            b.opVia(named(n.adRequest, bus), [bus, kind](C& c) { failureEndsStepSilently([&] { c.requestByAd(bus, kind); }); });
        }
        b.fieldVia(named("{}CustomizationPrice", bus), [bus](auto& c) -> auto& { return c.buses[bus].CustomizationPrice; })
            .required();
        b.fieldVia(named("{}NoCoinsPanel", bus), [bus](auto& c) -> auto& { return c.buses[bus].NoCoinsPanel; })
            .required();
        b.fieldVia(named("{}NOInternetPanel", bus), [bus](auto& c) -> auto& { return c.buses[bus].NOInternetPanel; })
            .required();
    }
    for (const Kind kind : kAllKinds) {
        // Each kind gets two purchase operations: this one follows the bus index shared between
        // scenes, the next is fixed to Bus03.
        b.opVia(namesOf(kind).buy, [kind](C& c) { failureEndsStepSilently([&] { c.buyForSelectedBus(kind); }); });
        b.opVia(namesOf(kind).buyBus03, [kind](C& c) { failureEndsStepSilently([&] { c.buyForBus03(kind); }); });
    }
    b.opVia("LoadCustomization", [](C& c) { failureEndsStepSilently([&] { c.LoadCustomization(); }); });
}

// ---- start -----------------------------------------------------------------------

void CustomizationController::onStart()
{
    // Set before anything that can fail, so the reward dispatch can reach this controller even
    // when restoring the looks breaks off. The two steps below are guarded separately for the same
    // reason: a failure in the first does not keep the stored unlocks from being applied.
    instance = CompRef<CustomizationController>(this);
    failureEndsStepSilently([&] { LoadCustomization(); });
    failureEndsStepSilently([&] { applyStoredUnlocks(); });
}

void CustomizationController::LoadCustomization()
{
    // The key's presence alone tells a first start from a later one. It is written after the
    // default textures are on, so if those fail the next start tries them again.
    if (!prefs().hasKey(keys::FirstGameStart)) {
        LoadDefaultTextures();
        prefs().setInt(keys::FirstGameStart, 1);
        return;
    }
    for (int bus = 0; bus < kBuses; ++bus) {
        // Patterns are left out because their selection key is empty. Body textures and flags both
        // go to the main texture of the vehicle material, so when both are stored the flag, picked
        // later, is the one that shows.
        for (const Kind kind : {Kind::Body, Kind::Flag, Kind::NumberPlate}) {
            const std::string key = decorationKeys(bus, kind).selection;
            // Keeps a bus that never had a choice apart from one whose choice is item 0; without
            // the test, item 0 would be picked and saved for it.
            if (prefs().hasKey(key)) {
                const int item = prefs().getInt(key);
                // A stored choice the lists no longer hold ends only its own picker.
                failureEndsStepSilently([&] { pick(bus, kind, item); });
            }
        }
    }
}

// Bus01 starts with its first body texture, the other two with their first pattern. Number plates
// are left as they are. Element 0 exists because bind demands at least one texture in each list.
void CustomizationController::LoadDefaultTextures()
{
    buses[0].vehicleMaterial->setMainTexture(decoration(0, Kind::Body).textures[0]);
    buses[1].vehicleMaterial->setMainTexture(decoration(1, Kind::Pattern).textures[0]);
    putOnMaterial(*buses[2].vehicleMaterial, kBus03, decoration(2, Kind::Pattern).textures[0]);
}

void CustomizationController::applyStoredUnlocks()
{
    for (const auto& [bus, kind] : kStartUnlockOrder) {
        // The unlock key covers a whole kind on one bus, so a single value of 1 frees each item in
        // that kind's lists.
        if (prefs().getInt(decorationKeys(bus, kind).unlock) != 1) continue;
        Decoration& d = decoration(bus, kind);
        for (const ObjRef lock : d.lockImages) hide(lock);
        // A price of 0 is what makes handleCustomization treat an item as owned, so no bought mark
        // per item is needed.
        for (int& p : d.prices) p = 0;  // in memory: the scene's prices return at the next start
    }
}

// ---- pickers -----------------------------------------------------------------------

void CustomizationController::pick(int bus, DecorationKind kind, int item)
{
    // Stored first because handleCustomization takes the item from this field, and a later
    // purchase buys whatever it holds.
    decoration(bus, kind).selected = item;
    handleCustomization(bus, kind);
}

// Decides whether the current choice is owned, sets the bus's buttons, lock and price label to
// match, saves an owned choice of a restored kind, and finally puts the texture on the material.
void CustomizationController::handleCustomization(int bus, DecorationKind kind)
{
    Bus& b = buses.at(bus);
    Decoration& d = decoration(bus, kind);
    const int i = d.selected;
    const DecorationKeys keys = decorationKeys(bus, kind);
    // Three things make an item owned: being item 0, a bought mark of 1, or a price of 0. Item 2
    // at price 500 with no mark is for sale; once its mark is 1 or its price is 0 it is not. Item
    // 0 counts as owned whatever its listed price.
    const bool forSale = i != 0 && prefs().getInt(prefKey(keys.purchaseBase, i)) != 1 && d.prices[i] != 0;

    if (forSale) {
        show(d.buyButton);
        show(d.unlockWithAdButton);
        hide(d.selectButton);
        show(d.lockImages[i]);
        b.CustomizationPrice->setText(std::to_string(d.prices[i]));
        // The four kinds of a bus share one price label, so the buy and advertisement buttons of
        // the other kinds are hidden; the buy button left showing belongs to the price on display.
        for (const Kind other : kAllKinds) {
            if (other == kind) continue;
            Decoration& o = decoration(bus, other);
            // Bus01's body-texture picker keeps the pattern select button showing.
            const bool keepShown = bus == 0 && kind == Kind::Body && other == Kind::Pattern;
            o.selectButton->setActive(keepShown);
            hide(o.buyButton);
            hide(o.unlockWithAdButton);
        }
    } else {
        show(d.selectButton);
        hide(d.buyButton);
        hide(d.unlockWithAdButton);
        hide(d.lockImages[i]);
        b.CustomizationPrice->setText("Owned");
        for (const Kind other : kAllKinds) {
            if (other == kind) continue;
            Decoration& o = decoration(bus, other);
            show(o.selectButton);
            hide(o.buyButton);
            hide(o.unlockWithAdButton);
        }
        // An owned item picked is the bus's look from now on, in the garage and in the levels.
        if (!keys.selection.empty()) prefs().setInt(keys.selection, i);
    }

    // The item goes on the bus either way: an item for sale is a preview.
    Material& material = kind == Kind::NumberPlate ? *b.NumberPlate : *b.vehicleMaterial;
    // Number plates have a material of their own, so they do not replace the body's look. On Bus03
    // the plate's material gets the emission map as well, because putOnMaterial goes by the bus
    // alone.
    putOnMaterial(material, bus, d.textures[i]);
}

// ---- purchases ------------------------------------------------------------------------

void CustomizationController::buyForSelectedBus(DecorationKind kind)
{
    // The shared index may point at a bus without a panel here. With three buses an index of 3
    // returns quietly, before decoration() would throw.
    const int bus = CrossSceneState::_index;
    if (bus < 0 || bus >= kBuses) return;
    buyCustomization(bus, kind);
}

void CustomizationController::buyForBus03(DecorationKind kind)
{
    buyCustomization(kBus03, kind);
}

// The pointer to member selects which panel is taken from each bus. The list holds that panel for
// all three buses, whichever bus is on show.
ObjList CustomizationController::panels(ObjRef Bus::*which) const
{
    ObjList all;
    for (const Bus& b : buses) all.push_back(b.*which);
    return all;
}

// Buys the choice last made with the picker, at the price now in memory, which is 0 after an
// advertisement unlock.
void CustomizationController::buyCustomization(int bus, DecorationKind kind)
{
    Decoration& d = decoration(bus, kind);
    const int i = d.selected;
    const int cost = d.prices[i];
    const int balance = prefs().getInt(keys::Total_Cash);
    // An exact balance is enough: 500 in cash buys an item at 500 and leaves 0, while 499 shows
    // the panels and changes nothing in the save.
    if (balance < cost) {
        startRoutine("Paneloff", showFor(panels(&Bus::NoCoinsPanel), 2));
        return;
    }
    // Written in one frame, so they reach the save together.
    prefs().setInt(keys::Total_Cash, cashAfter(balance, -static_cast<long long>(cost)));
    // Must come before the pick below, which reads this mark; without it the item would still be
    // shown as for sale.
    prefs().setInt(prefKey(decorationKeys(bus, kind).purchaseBase, i), 1);
    hide(d.lockImages[i]);
    // Picking the item again switches the buttons and label to owned and saves it as the bus's
    // choice where the kind is restored.
    pick(bus, kind, i);
}

// ---- advertisement requests -------------------------------------------------------------

void CustomizationController::requestByAd(int bus, DecorationKind kind)
{
    withAds([&](AdsManager& a) {
        if (a.checkIfRewardedInterstitialIsLoaded()) {
            a.ShowRewardedInterstitial();
            // Only records the request. The unlock itself happens when the reward dispatch finds
            // this flag set, frees the kind's items and then clears the flag.
            decoration(bus, kind).reward = true;
        }
    });
    const NetworkReachability network = device().network();
    if (network == NetworkReachability::NotReachable) {
        startRoutine("NoInternet", NoInternet());
    } else {
        withAds([](AdsManager& a) {
            if (a.checkIfRewardedInterstitialIsLoaded()) a.ShowRewardedInterstitial();
        });
    }
}

Routine CustomizationController::NoInternet()
{
    // The pause comes before the panels appear; their list is gathered only when the routine
    // resumes.
    co_await wait(0.5);
    co_await showFor(panels(&Bus::NOInternetPanel), 2);
}

}  // namespace bw
