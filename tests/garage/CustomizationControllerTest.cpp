// The customization panels on the real menu scene: the pickers' owned and
// for-sale states, the purchases and which bus they act on, the reward
// dispatch's unlocks, and what a start restores.
#include "GarageFixture.h"

#include "platform/services/Device.h"

#include <optional>

namespace bw::test {
namespace {

using Kind = DecorationKind;
// Decorations are addressed by bus and kind: d() returns the controller's group of prices, locks
// and buttons, and decorationKeys() the keys it is saved under. The tests open the menu scene,
// pick items, then buy or unlock them, and compare the screen, the materials and the store. A pick
// comes before a purchase, because buying acts on the item currently picked. Whatever has to
// survive a restart is checked by loading the scene again over the same store.
constexpr Kind kKinds[] = {Kind::Body, Kind::Flag, Kind::Pattern, Kind::NumberPlate};

class Customization : public Garage {
protected:
    CustomizationController::Decoration& d(int bus, Kind kind) { return cc().decoration(bus, kind); }
    // The number plate has its own material. Body, flag and pattern share the vehicle's, and each
    // goes to its main texture, so the latest pick of these three is the one seen.
    const MaterialRef& materialOf(int bus, Kind kind)
    {
        return kind == Kind::NumberPlate ? cc().buses[bus].NumberPlate : cc().buses[bus].vehicleMaterial;
    }
    // Runs an operation as the scene's buttons do, by its name.
    void op(const std::string& name, std::optional<int> arg = std::nullopt)
    {
        // The lookup takes the argument kind as well as the name, so an operation is found only
        // with the form of call the test asks for.
        const OpBinding* o = TypeRegistry::get().find("CustomizationController")->findOp(name, arg ? ArgKind::Int : ArgKind::None);
        ASSERT_NE(o, nullptr) << name;
        o->call(cc(), arg ? OpArg(*arg) : OpArg());
    }
};

// The expected result, owned, is written out for each case and not worked out from price and
// bought, so the test does not repeat the rule it checks.
struct Pick {
    const char* name;
    int bus;
    Kind kind;
    int item;
    std::optional<int> price;  // replaces the scene's price of the item
    bool bought;
    bool owned;
};

class Picking : public Customization, public ::testing::WithParamInterface<Pick> {};

TEST_P(Picking, ShowsTheItemOwnedOrForSaleAndPutsItOnTheBus)
{
    const Pick p = GetParam();
    const DecorationKeys keys = decorationKeys(p.bus, p.kind);
    // The purchase is in the store before the menu loads. Its key is the group's base followed by
    // the item number, so item 1 ends in "1".
    open(p.bought ? std::map<std::string, int>{{keys.purchaseBase + std::to_string(p.item), 1}}
                  : std::map<std::string, int>{});
    auto& mine = d(p.bus, p.kind);
    // The price is replaced after the start and before the pick, which shows that pick() goes by
    // the price at that moment.
    if (p.price) mine.prices[p.item] = *p.price;
    const std::string price = std::to_string(mine.prices[p.item]);

    cc().pick(p.bus, p.kind, p.item);

    EXPECT_EQ(mine.selected, p.item);
    EXPECT_EQ(cc().buses[p.bus].CustomizationPrice->text(), p.owned ? "Owned" : price);
    EXPECT_EQ(mine.lockImages[p.item]->activeSelf(), !p.owned);
    EXPECT_EQ(mine.selectButton->activeSelf(), p.owned);
    EXPECT_EQ(mine.buyButton->activeSelf(), !p.owned);
    EXPECT_EQ(mine.unlockWithAdButton->activeSelf(), !p.owned);
    // The bus's other groups follow the picked item: their select buttons show only when it is
    // owned, and their buy and ad buttons stay hidden. Bus01's pattern button is an exception when
    // a body is for sale, so no case here uses that pair.
    for (const Kind other : kKinds) {
        if (other == p.kind) continue;
        EXPECT_EQ(d(p.bus, other).selectButton->activeSelf(), p.owned);
        EXPECT_FALSE(d(p.bus, other).buyButton->activeSelf());
        EXPECT_FALSE(d(p.bus, other).unlockWithAdButton->activeSelf());
    }
    // On the bus either way; remembered as the bus's look only when owned.
    EXPECT_EQ(materialOf(p.bus, p.kind)->mainTexture(), mine.textures[p.item]);
    const bool remembered = p.owned && !keys.selection.empty();
    // hasKey() goes first because a missing key reads as 0, which would pass for a remembered item
    // 0.
    EXPECT_EQ(store().hasKey(keys.selection) && store().getInt(keys.selection) == p.item, remembered);
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// Item 0 is owned even at a price of 500. Flag 2 of the second bus appears twice: owned once its
// price is 0, and for sale at the scene's own price.
INSTANTIATE_TEST_SUITE_P(Items, Picking,
                         ::testing::Values(Pick{"ItemZeroWhateverItsPrice", 0, Kind::Body, 0, 500, false, true},
                                           Pick{"PricedZero", 1, Kind::Flag, 2, 0, false, true},
                                           Pick{"ForSale", 1, Kind::Flag, 2, std::nullopt, false, false},
                                           Pick{"BoughtNumberPlate", 2, Kind::NumberPlate, 1, std::nullopt, true, true},
                                           Pick{"PatternForSale", 2, Kind::Pattern, 3, std::nullopt, false, false},
                                           Pick{"PatternOwnedIsNotRemembered", 0, Kind::Pattern, 1, 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Customization, TheBus03PickersLightTheEmissionMapAndBus01KeepsThePatternSelectButton)
{
    open();
    // Buses are counted from 0 here but from 1 in the names, so index 2 is Bus03.
    cc().pick(2, Kind::Body, 2);
    EXPECT_EQ(textureIn(cc().buses[2].vehicleMaterial, "_EmissionMap"), "Bus03_Body_2");
    cc().pick(2, Kind::NumberPlate, 1);
    EXPECT_EQ(textureIn(cc().buses[2].NumberPlate, "_EmissionMap"), "Plate_1");
    cc().pick(1, Kind::Body, 2);
    // The same kind of pick on Bus02 leaves the emission map empty; of the two buses compared,
    // only Bus03 lights it.
    EXPECT_EQ(textureIn(cc().buses[1].vehicleMaterial, "_EmissionMap"), "");

    // A body texture for sale: Bus01 keeps its pattern select button, Bus02 hides it.
    cc().pick(0, Kind::Body, 3);
    EXPECT_TRUE(d(0, Kind::Pattern).selectButton->activeSelf());
    EXPECT_FALSE(d(0, Kind::Flag).selectButton->activeSelf());
    EXPECT_FALSE(d(1, Kind::Pattern).selectButton->activeSelf());

    // An owned item picked after a preview replaces it.
    cc().pick(0, Kind::Body, 0);
    EXPECT_EQ(textureIn(cc().buses[0].vehicleMaterial), "Bus01_Body_0");
}

struct Buy {
    const char* name;
    const char* op;
    int index;  // VehicleSelection._index
    int bus;    // the bus expected to buy; -1 none
    int balance;
};

class DecorationBuying : public Customization, public ::testing::WithParamInterface<Buy> {};

TEST_P(DecorationBuying, TheCurrentChoiceOfTheRightBusWithEnoughCash)
{
    const Buy b = GetParam();
    // This is static state shared across scenes, set before open() so that the menu starts on the
    // wanted bus.
    CrossSceneState::_index = b.index;
    open({{"Total_Cash", b.balance}});
    // All three buses have the same item waiting, so which one gets bought depends only on the
    // operation and the index.
    for (int bus = 0; bus < 3; ++bus) cc().pick(bus, Kind::Body, 2);  // 600 each
    op(b.op);

    // The whole price is enough: 600 pays and leaves 0, while 599 buys nothing and stays 599.
    const bool paid = b.bus >= 0 && b.balance >= 600;
    EXPECT_EQ(cash(), paid ? b.balance - 600 : b.balance);
    for (int bus = 0; bus < 3; ++bus) {
        const bool bought = paid && bus == b.bus;
        // The key of item 2 is read for every bus, so a purchase booked to the wrong bus shows up
        // as well.
        EXPECT_EQ(store().getInt(decorationKeys(bus, Kind::Body).purchaseBase + "2"), bought ? 1 : 0) << bus;
        EXPECT_EQ(d(bus, Kind::Body).lockImages[2]->activeSelf(), !bought) << bus;
    }
    if (paid) {
        EXPECT_EQ(cc().buses[b.bus].CustomizationPrice->text(), "Owned");
    }
    // Short of cash: the three not-enough-cash panels for 2 s.
    const bool short_ = b.bus >= 0 && !paid;
    for (const auto& bus : cc().buses) EXPECT_EQ(bus.NoCoinsPanel->activeSelf(), short_);
    // The checks at 1.95 s and 2.05 s bracket the moment the panels close. With index 3 nothing is
    // attempted, so the panels stay closed throughout.
    run(1.95);
    for (const auto& bus : cc().buses) EXPECT_EQ(bus.NoCoinsPanel->activeSelf(), short_);
    run(0.1);
    for (const auto& bus : cc().buses) EXPECT_FALSE(bus.NoCoinsPanel->activeSelf());
}

// MiniBusBuyTexture pays for bus 2 although the index is 0. Index 3 matches no bus, so the balance
// of 1000 is untouched.
INSTANTIATE_TEST_SUITE_P(Ops, DecorationBuying,
                         ::testing::Values(Buy{"ByIndexBus02", "BuyTexture", 1, 1, 1000},
                                           Buy{"ByIndexBus03", "BuyTexture", 2, 2, 1000},
                                           Buy{"BalanceEqualToThePrice", "BuyTexture", 0, 0, 600},
                                           Buy{"IndexThreeBuysNothing", "BuyTexture", 3, -1, 1000},
                                           Buy{"MiniBusBuysForBus03Always", "MiniBusBuyTexture", 0, 2, 1000},
                                           Buy{"OneShort", "BuyTexture", 0, 0, 599}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Customization, OneRewardUnlocksEveryGroupAskedForAndTheUnlocksHoldAfterARestart)
{
    open();
    // Three requests on different buses and kinds are open together; a single dispatch run must
    // grant them all instead of stopping at the first.
    d(0, Kind::Flag).reward = true;
    d(1, Kind::Body).reward = true;
    d(2, Kind::Pattern).reward = true;
    RewardDispatch::run();

    const std::pair<int, Kind> unlocked[] = {{0, Kind::Flag}, {1, Kind::Body}, {2, Kind::Pattern}};
    for (const auto& [bus, kind] : unlocked) {
        SCOPED_TRACE(decorationKeys(bus, kind).unlock);
        const auto& g = d(bus, kind);
        for (const int p : g.prices) EXPECT_EQ(p, 0);
        for (const ObjRef lock : g.lockImages) EXPECT_FALSE(lock->activeSelf());
        EXPECT_EQ(store().getInt(decorationKeys(bus, kind).unlock), 1);
        EXPECT_FALSE(g.unlockWithAdButton->activeSelf());
        EXPECT_FALSE(g.buyButton->activeSelf());
        EXPECT_TRUE(g.selectButton->activeSelf());
        EXPECT_FALSE(g.reward) << "a request is granted once";
    }
    // Only the pattern of this bus was asked for, so its body keeps both its price and, below, its
    // missing unlock key.
    EXPECT_EQ(d(2, Kind::Body).prices[1], 300) << "bus 3's paint prices are not the pattern's";
    EXPECT_FALSE(store().hasKey("Bus03UnlockColor"));

    // The items cost money again in a freshly loaded scene, so the zeros below can only come from
    // the saved unlock.
    load("MainMenu");
    frames(1);
    for (const int p : d(1, Kind::Body).prices) EXPECT_EQ(p, 0);
    for (const ObjRef lock : d(1, Kind::Body).lockImages) EXPECT_FALSE(lock->activeSelf());
    // The unlock covers one kind: the same bus's flags still cost money after the restart.
    EXPECT_EQ(d(1, Kind::Flag).prices[3], 800);
    cc().pick(1, Kind::Body, 3);
    EXPECT_EQ(cc().buses[1].CustomizationPrice->text(), "Owned");
}

TEST_F(Customization, AnAdRequestNeedsALoadedAdAndWithoutNetworkShowsTheMessages)
{
    open();  // no advertising manager
    device().setNetwork(NetworkReachability::NotReachable);
    op("Bus02FlagBuywithRewardedAD");
    // The request is not recorded when no ad can be shown, so a later reward cannot unlock the
    // flags by accident.
    EXPECT_FALSE(d(1, Kind::Flag).reward);
    // The message is up by 0.55 s and gone by 2.55 s, on the panels of all three buses at once.
    run(0.55);
    for (const auto& bus : cc().buses) EXPECT_TRUE(bus.NOInternetPanel->activeSelf());
    run(2.0);
    for (const auto& bus : cc().buses) EXPECT_FALSE(bus.NOInternetPanel->activeSelf());
}

TEST_F(Customization, TheFirstStartAppliesTheDefaultLooksAndLaterStartsTheChosenItems)
{
    open();
    // The start leaves this key behind, and the second load below, with the key present, restores
    // the saved choices.
    EXPECT_TRUE(store().hasKey("FirstGameStart"));
    EXPECT_EQ(textureIn(cc().buses[0].vehicleMaterial), "Bus01_Body_0");
    EXPECT_EQ(textureIn(cc().buses[1].vehicleMaterial), "Pattern_0");
    EXPECT_EQ(textureIn(cc().buses[2].vehicleMaterial), "Pattern_0");
    EXPECT_EQ(textureIn(cc().buses[2].vehicleMaterial, "_EmissionMap"), "Pattern_0");

    // The choices are written straight to the store, past the pickers, so only the next start can
    // bring them to the screen.
    store().setInt("Bus02SelectedTextureIndex", 1);
    store().setInt("Bus02SelectedFlagIndex", 3);
    store().setInt("Bus02NumberPlateIndex", 2);
    store().setInt("Bus02SelectedPatternIndex", 3);  // patterns are not restored
    load("MainMenu");
    frames(1);
    EXPECT_EQ(d(1, Kind::Body).selected, 1);
    EXPECT_EQ(d(1, Kind::Flag).selected, 3);
    EXPECT_EQ(d(1, Kind::NumberPlate).selected, 2);
    EXPECT_EQ(d(1, Kind::Pattern).selected, 0);
    // Body 1 and flag 3 are both restored, but they write the same main texture, so the order of
    // the picks decides which is seen.
    EXPECT_EQ(textureIn(cc().buses[1].vehicleMaterial), "Flag_3") << "the flag is picked after the body";
    EXPECT_EQ(textureIn(cc().buses[1].NumberPlate), "Plate_2");
}

}  // namespace
}  // namespace bw::test
