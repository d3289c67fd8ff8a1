// The bus browser on the real menu scene: stepping through the buses,
// buying with cash, the rewarded-ad purchase through the dispatch, and the
// customization panel each bus opens.
#include "GarageFixture.h"

#include "menu/MainMenu.h"
#include "platform/services/Device.h"

namespace bw::test {
namespace {

// Only bus k is shown, and the screen says whether it is owned.
void expectShowing(VehicleSelection& v, int k, bool owned)
{
    // Goes through all the buses, so a second one left showing fails just as a missing one does.
    for (int i = 0; i < v.Vehicle.length(); ++i) EXPECT_EQ(v.Vehicle[i]->activeSelf(), i == k) << "bus " << i;
    EXPECT_EQ(v.selectButton->activeSelf(), owned);
    EXPECT_EQ(v.buyButton->activeSelf(), !owned);
    EXPECT_EQ(v.BuyCarwithAd->activeSelf(), !owned);
    EXPECT_EQ(v.lockImage->activeSelf(), !owned);
    EXPECT_EQ(v.price->text(), owned ? "Owned" : std::to_string(v.VehiclePrice[k]));
}

// The save holds no Vehicle0 key, so the 1 found there was written by the browser itself while it
// started.
TEST_F(Garage, TheBrowserStartsOnTheFirstBusWhichIsAlwaysOwned)
{
    open({{"Total_Cash", 1234}});
    EXPECT_EQ(VehicleSelection::instance.tryGet(), &vs());
    EXPECT_EQ(store().getInt("Vehicle0"), 1);
    expectShowing(vs(), 0, true);
    EXPECT_EQ(vs().totalCoins->text(), "1234");
    // Bus 0 is also what a missing key would read as by default; -1 as the default proves that the
    // key was saved.
    EXPECT_EQ(store().getInt("SelectedBus", -1), 0);
    // The streamed text is evaluated on a failure alone, when the list has a first entry to show.
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// A decoration bought in a customization panel shows in the browser's
// balance, and in every balance text of the menu, the frame it is paid for.
TEST_F(Garage, EveryBalanceShownIsTheOneAfterAPurchase)
{
    open({{"Total_Cash", 500}});
    vs().SelectVehicle();
    CrossSceneState::_index = 0;
    cc().pick(0, DecorationKind::Body, 1);
    cc().buyForSelectedBus(DecorationKind::Body);
    // 500 less the 300 of body texture 1. An ASSERT, because the texts below mean nothing if the
    // purchase itself went wrong.
    ASSERT_EQ(cash(), 200);
    frames(1);
    EXPECT_EQ(vs().totalCoins->text(), "200");
    MainMenu& menu = script<MainMenu>();
    // Pointers to the references let one loop visit seven separate members without copying them.
    for (const CompRef<Text>* t : {&menu.Total_Coins, &menu.Mode_Coins, &menu.Level_Coins, &menu.Level_Coins2,
                                   &menu.CustomizationCoins1, &menu.CustomizationCoins2, &menu.CustomizationCoins3})
        EXPECT_EQ((*t)->text(), "200");
}

// One press of an arrow: the index before, the direction and the index expected after it. from and
// to are equal where the press meets an end of the row.
struct Step {
    const char* name;
    int from;
    bool right;
    int to;
    // Whether the step logs "ok8". The table expects it for the two left presses that end on bus
    // 0, even when the browser stood there already.
    bool ok8;
};

class Stepping : public Garage, public ::testing::WithParamInterface<Step> {};

TEST_P(Stepping, MovesWithinTheBusesAndRefreshes)
{
    const Step s = GetParam();
    // Set before open(), so the browser starts on this bus. The index is shared state that
    // outlives a scene.
    CrossSceneState::_index = s.from;
    // With bus 2 saved as bought and bus 0 owned from the start, bus 1 is the one for sale, hence
    // s.to != 1 below.
    open({{"Vehicle2", 1}});
    // Clears what opening the scene logged, so the count of "ok8" covers the step alone.
    Log::get().clear();
    // The target bus is moved off the display spot first; otherwise it could stand there already
    // and the position check would prove nothing.
    vs().Vehicle[s.to]->setPosition({50, 0, 50});
    s.right ? vs().Right() : vs().Left();

    EXPECT_EQ(CrossSceneState::_index, s.to);
    expectShowing(vs(), s.to, s.to != 1);
    EXPECT_EQ(logCount("ok8"), s.ok8 ? 1 : 0);
    EXPECT_EQ(store().getInt("SelectedBus"), s.to);
    // A bus stepped to stands on the display spot; staying put moves nothing.
    const Vec3 spot = vs().BusPosition->position();
    // At an end of the row the bus keeps {50, 0, 50}, so the two positions must differ; after a
    // real step they must be equal.
    EXPECT_EQ(vs().Vehicle[s.to]->position() == spot, s.from != s.to);
}

// Covers both ends, where the index stays put and does not wrap round: left at 0 gives 0 and right
// at 2 gives 2.
INSTANTIATE_TEST_SUITE_P(Buses, Stepping,
                         ::testing::Values(Step{"LeftAtTheFirst", 0, false, 0, true},
                                           Step{"LeftToTheFirst", 1, false, 0, true},
                                           Step{"LeftToTheSecond", 2, false, 1, false},
                                           Step{"RightAtTheLast", 2, true, 2, false},
                                           Step{"RightToTheSecond", 0, true, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One attempt to buy the second bus: balance and ownership before and after, and whether the
// refusal message shows.
struct Purchase {
    const char* name;
    int balance;
    bool ownedBefore;
    int balanceAfter;
    bool ownedAfter;
    bool message;
};

class BusBuying : public Garage, public ::testing::WithParamInterface<Purchase> {};

TEST_P(BusBuying, NeedsTheWholePriceAndChangesNothingWhenOwned)
{
    const Purchase c = GetParam();
    CrossSceneState::_index = 1;  // the second bus costs 2000
    std::map<std::string, int> saved{{"Total_Cash", c.balance}};
    // The key is left out when the bus is not owned, not saved as 0, so that the hasKey check
    // below can tell whether a refused purchase wrote anything.
    if (c.ownedBefore) saved["Vehicle1"] = 1;
    open(saved);
    vs().Buy();
    EXPECT_EQ(cash(), c.balanceAfter);
    EXPECT_EQ(store().getInt("Vehicle1"), c.ownedAfter ? 1 : 0);
    EXPECT_EQ(store().hasKey("Vehicle1"), c.ownedBefore || c.ownedAfter);
    expectShowing(vs(), 1, c.ownedAfter);
    EXPECT_EQ(vs().totalCoins->text(), std::to_string(c.balanceAfter));
    EXPECT_EQ(vs().Panel[0]->activeSelf(), c.message);
    // Looks at 2.95 s and again at 3.05 s, on either side of the moment the message closes.
    run(2.95);
    EXPECT_EQ(vs().Panel[0]->activeSelf(), c.message) << "the message stays 3 s";
    run(0.1);
    EXPECT_FALSE(vs().Panel[0]->activeSelf());
}

// 2000 buys and leaves 0, 1999 buys nothing and shows the message, and an owned bus leaves 5000
// untouched without a message.
INSTANTIATE_TEST_SUITE_P(Balances, BusBuying,
                         ::testing::Values(Purchase{"EqualToThePrice", 2000, false, 0, true, false},
                                           Purchase{"OneShort", 1999, false, 1999, false, true},
                                           Purchase{"AlreadyOwned", 5000, true, 5000, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class Selecting : public Garage, public ::testing::WithParamInterface<int> {};

TEST_P(Selecting, SelectVehicleOpensThePanelOfEachBus)
{
    const int k = GetParam();
    CrossSceneState::_index = k;
    open();
    // Switched on by hand so that the check after SelectVehicle sees it being closed.
    at("GarageCanvas/Garage_Panel").setActive(true);
    vs().SelectVehicle();
    EXPECT_FALSE(active("GarageCanvas/Garage_Panel"));
    // The order matters: a panel's place in the array is the index of the bus it belongs to.
    const ObjRef panels[] = {vs().Bus01CustomizationPanel, vs().Bus02CustomizationPanel, vs().Bus03CustomizationPanel};
    for (int p = 0; p < 3; ++p) EXPECT_EQ(panels[p]->activeSelf(), p == k) << "panel " << p;
}

INSTANTIATE_TEST_SUITE_P(Buses, Selecting, ::testing::Values(0, 1, 2));

// BusasReward carries the request: the button sets it, the dispatch after the reward buys the bus
// it was set for and clears it again.
TEST_F(Garage, ABusAskedForByAdIsBoughtByTheRewardOnceAndForFree)
{
    CrossSceneState::_index = 2;
    open({{"Total_Cash", 100}}, /*withAds=*/true);
    run(3);  // the rewarded interstitial loads 6 s after the SDK starts
    vs().BuyBuswithRewardedAD();
    EXPECT_TRUE(vs().BusasReward);
    run(0.3);
    ASSERT_TRUE(hub_->simAds()->watchCurrentAd());
    run(1.2);  // the dispatch runs 1 s after the reward
    EXPECT_EQ(store().getInt("Vehicle2"), 1);
    // The 100 in hand is far below the bus's price and stays whole, so the reward paid for the bus
    // and not the balance.
    EXPECT_EQ(cash(), 100);
    EXPECT_FALSE(vs().BusasReward);
    expectShowing(vs(), 2, true);

    // A later reward earned elsewhere buys nothing more.
    vs().Left();
    // The browser now stands on bus 1, which is for sale. With the request cleared, running the
    // dispatch again must not buy it.
    RewardDispatch::run();
    EXPECT_EQ(store().getInt("Vehicle1"), 0);
}

TEST_F(Garage, WithoutNetworkTheAdRequestShowsTheMessageAndKeepsTheRequest)
{
    open();
    device().setNetwork(NetworkReachability::NotReachable);
    vs().BuyBuswithRewardedAD();
    // The request is set even though no ad can come, and it stays set.
    EXPECT_TRUE(vs().BusasReward);
    // The message opens half a second after the request: still hidden at 0.45 s, showing at 0.55 s
    // and gone by 2.55 s.
    run(0.45);
    EXPECT_FALSE(vs().NOInternetPanel->activeSelf());
    run(0.1);
    EXPECT_TRUE(vs().NOInternetPanel->activeSelf());
    run(2.0);
    EXPECT_FALSE(vs().NOInternetPanel->activeSelf());
}

TEST_F(Garage, TheDispatchWalksTheGarageStepsInTheirOrder)
{
    registerGameTypes();
    const std::vector<std::string> names = RewardDispatch::names();
    // Takes the names from the first garage step to the end, so the garage's steps must be the
    // last ones in the list. If the first is absent the range is empty and the comparison fails.
    const std::vector<std::string> garage(std::find(names.begin(), names.end(), "VehicleSelection.BusasReward"), names.end());
    std::vector<std::string> expected{"VehicleSelection.BusasReward"};
    // Kinds form the outer loop and buses the inner one, so UnlockFlags comes for all three buses
    // before UnlockColor. With the bus purchase in front that makes 1 + 4 * 3 = 13 names.
    for (const char* kind : {"UnlockFlags", "UnlockColor", "UnlockPattern", "UnlockNoPlate"})
        for (const char* bus : {"Bus01", "Bus02", "Bus03"}) expected.push_back(std::string("CustomizationController.") + bus + kind);
    EXPECT_EQ(garage, expected);
}

}  // namespace
}  // namespace bw::test
