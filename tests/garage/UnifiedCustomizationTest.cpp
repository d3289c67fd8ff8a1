// The table-driven customization screen on the real menu scene: owned or
// for sale by price and its own keys, purchases, following the garage's bus
// without undoing a preview, and the choices it hands to the levels.
#include "GarageFixture.h"

#include "garage/UnifiedCustomizationManager.h"
#include "platform/ui/Button.h"
#include "screen/PlayerInput.h"

#include <optional>

namespace bw::test {
namespace {

// The tests call open() first and then reach the live screen through these helpers, so a change
// made through um() or record() acts on the scene being tested.
class Unified : public Garage {
protected:
    UnifiedCustomizationManager& um() { return script<UnifiedCustomizationManager>(); }
    // Hands out the record itself, not a copy: a price written through it is the one the screen
    // then shows. The index is zero-based and goes unchecked into buses.
    BusCustomization& record(int b) { return *um().buses[b]; }
    // One flag settles four controls: the buy and ad buttons show together, the select button
    // shows when they don't, and the price text follows. For an owned item price is ignored, as
    // the text must read "Owned".
    void expectForSale(bool forSale, int price)
    {
        EXPECT_EQ(um().BuyButtonCustom->activeSelf(), forSale);
        EXPECT_EQ(um().unlockWithAdButton->activeSelf(), forSale);
        EXPECT_EQ(um().SelectButtonCustom->activeSelf(), !forSale);
        EXPECT_TRUE(um().Exitbutton->activeSelf()) << "a way back is always shown";
        EXPECT_EQ(um().CustomizationPrice->text(), forSale ? std::to_string(price) : "Owned");
    }
};

// One row of the picking test. bought puts the item's key in the save before the scene opens, and
// forSale is the state expected after choosing it.
struct Item {
    const char* name;
    int kind;
    int item;
    // Empty keeps the price the scene gives, while 0 is a real price that makes the item free.
    std::optional<int> price;
    bool bought;
    bool forSale;
};

// Joins the garage fixture with the table rows, so each row gets a freshly opened scene.
class UnifiedPicking : public Unified, public ::testing::WithParamInterface<Item> {};

TEST_P(UnifiedPicking, IsOwnedWhenFreeOrBoughtUnderItsOwnKey)
{
    const Item c = GetParam();
    // The save has to hold the purchase before open() runs, so that the screen meets it as an
    // earlier one.
    open(c.bought ? std::map<std::string, int>{{UnifiedCustomizationManager::purchaseKey(0, c.kind, c.item), 1}}
                  : std::map<std::string, int>{});
    // The price is replaced before the item is chosen, because choosing is what decides between
    // owned and for sale.
    if (c.price) record(0).prices(c.kind)[c.item] = *c.price;
    um().ChangeTexture(c.kind, c.item);
    expectForSale(c.forSale, record(0).prices(c.kind)[c.item]);
    // Kind 3 is drawn on the number plate's material, the other kinds on the bus body's.
    const MaterialRef& m = c.kind == 3 ? um().NumberPlatematerials[0] : um().busMaterials[0];
    EXPECT_EQ(m->mainTexture(), record(0).textures(c.kind)[c.item]) << "previewed either way";
}

// Item 0 at a price of 500 must be for sale, so index 0 alone makes nothing free. Item 2 at price
// 0 is owned without a key.
INSTANTIATE_TEST_SUITE_P(Items, UnifiedPicking,
                         ::testing::Values(Item{"ItemZeroWithAPriceIsForSale", 0, 0, 500, false, true},
                                           Item{"PricedZero", 1, 2, 0, false, false},
                                           Item{"Bought", 1, 2, std::nullopt, true, false},
                                           Item{"NumberPlateForSale", 3, 1, std::nullopt, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Unified, APurchaseWritesItsOwnKeyOnlyAndNeedsTheWholePrice)
{
    open({{"Total_Cash", 400}});  // flag 2 costs 400
    um().ChangeFlag(2);
    um().BuyPicked();
    // The balance equals the price, 400 - 400 = 0, so a purchase that needed more than the price
    // would fail here.
    EXPECT_EQ(cash(), 0);
    EXPECT_EQ(store().getInt("Bus0Unlocked12"), 1);
    // Flag 2 and body texture 2 share bus and item number and differ just in the kind digit, 12
    // against 02. A key without the kind would unlock both.
    EXPECT_FALSE(store().hasKey("Bus0Unlocked02"));
    EXPECT_FALSE(store().hasKey("Bus01SelectedFlagIndex2")) << "the customization panels' keys are their own";
    EXPECT_FALSE(record(0).unlockFlagImages[2]->activeSelf());
    EXPECT_TRUE(um().SelectButtonCustom->activeSelf());
    um().UpdateCustomizationPanel();
    EXPECT_TRUE(record(0).unlockBodyImages[2]->activeSelf()) << "body texture 2 is still for sale";

    // Cash is now 0, so this purchase is refused: the message panel opens, no key is written, and
    // the panel has closed by 2.05 s.
    um().ChangeBodyTexture(2);
    um().BuyPicked();
    EXPECT_TRUE(um().Panel->activeSelf());
    EXPECT_FALSE(store().hasKey("Bus0Unlocked02"));
    run(2.05);
    EXPECT_FALSE(um().Panel->activeSelf());
}

// With an item for sale chosen, Escape still takes the player back to the garage.
TEST_F(Unified, EscapeLeavesTheScreenWhileAnItemForSaleIsChosen)
{
    open();
    // The two panels are switched by hand to the state in which the customization screen is open,
    // as the back button is looked for among what is showing.
    w().findByPath("GarageCanvas/Garage_Panel").get().setActive(false);
    w().findByPath("GarageCanvas/UnifiedCustomization_Panel").get().setActive(true);
    um().ChangeFlag(2);
    ASSERT_TRUE(um().BuyButtonCustom->activeSelf());
    Button* back = screen::backButton(w(), 1280, 720);
    ASSERT_NE(back, nullptr);
    // Compares addresses, so another object of the same name would not pass.
    EXPECT_EQ(&back->gameObject(), &um().Exitbutton.get());
}

TEST_F(Unified, FollowingTheGarageBusLeavesThePreviewAlone)
{
    open();
    um().ChangeBodyTexture(3);
    // Several frames pass with the garage's bus unchanged; a follow step that reapplied the saved
    // look each frame would wipe out the preview here.
    frames(3);
    EXPECT_EQ(textureIn(um().busMaterials[0]), "Bus01_Body_3");

    const std::string bus2 = textureIn(um().busMaterials[1]);
    CrossSceneState::_index = 1;  // the player steps to the next bus in the browser
    frames(1);
    EXPECT_EQ(um().selectedBusIndex, 1);
    EXPECT_EQ(textureIn(um().busMaterials[0]), "Bus01_Body_3");
    EXPECT_EQ(textureIn(um().busMaterials[1]), bus2) << "bus 2 keeps its look";
}

TEST_F(Unified, SelectHandsAnOwnedChoiceToTheLevelsAndSelectBusShowsThatBus)
{
    open();
    um().ChangeFlag(3);  // for sale
    um().SelectPicked();
    EXPECT_FALSE(store().hasKey("Bus01SelectedFlagIndex"));
    um().ChangeFlag(0);
    um().SelectPicked();
    // The default of -1 tells a saved choice of 0 from a key that was not written.
    EXPECT_EQ(store().getInt("Bus01SelectedFlagIndex", -1), 0);

    um().SelectBus(2);
    // SelectBus must move the shared index too, since the screen follows it. Index 2 is the bus
    // whose textures are named Bus03.
    EXPECT_EQ(CrossSceneState::_index, 2);
    EXPECT_EQ(um().selectedBusIndex, 2);
    EXPECT_TRUE(vs().Vehicle[2]->activeSelf());
    EXPECT_EQ(store().getInt("SelectedBus"), 2);
    EXPECT_EQ(textureIn(um().busMaterials[2]), "Bus03_Body_0");
    EXPECT_EQ(textureIn(um().busMaterials[2], "_FlagTexture"), "Flag_0");
}

}  // namespace
}  // namespace bw::test
