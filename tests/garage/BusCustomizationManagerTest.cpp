// The per-bus decoration records: what they store, and what applying them
// puts on a bus's own material, from the real content's textures.
#include "GarageFixture.h"

#include "garage/BusCustomizationManager.h"
#include "platform/services/MeshRenderer.h"

namespace bw::test {
namespace {

// Checks a decoration manager by what it leaves behind: the material each bus ends up with, the
// values in the store and the lines in the log. Each test calls start first, which boots the
// content, builds three buses on one shared material and hands back the manager. The test then
// calls the manager and compares a bus's material with shared_.
class Records : public Garage {
protected:
    // A manager with three buses, each drawn with the shared material "Shared".
    BusCustomizationManager& start()
    {
        boot(4096);
        shared_ = assets().material("Shared");
        shared_->setMainTexture(assets().loadTexture("Textures/Pattern_0"));
        const ObjRef o = w().createObject("Records");
        w().beginBatch();
        auto& m = o->addComponent<BusCustomizationManager>();
        for (int n = 0; n < 3; ++n) {
            const ObjRef bus = w().createObject("Bus" + std::to_string(n));
            // All three hold the same material, so a later reference other than shared_ shows that
            // a bus got its own.
            bus->addComponent<MeshRenderer>().material = shared_;
            m.buses.push_back(bus);
        }
        w().endBatch();
        // Lines from booting and building would otherwise be counted by the log checks in the
        // tests.
        Log::get().clear();
        return m;
    }
    // Reads the renderer's current material, so call it after the manager has acted.
    MaterialRef drawnWith(const BusCustomizationManager& m, int n) { return m.buses[n]->getComponent<MeshRenderer>()->material; }
    MaterialRef shared_;
};

TEST_F(Records, NothingStoredKeepsThePaintAndLooksUpTheDefaultNameForTheRest)
{
    BusCustomizationManager& m = start();
    m.ApplyBusCustomization(0, m.buses[0]);
    const MaterialRef own = drawnWith(m, 0);
    ASSERT_NE(own, shared_) << "the bus gets a material of its own";
    EXPECT_EQ(textureIn(own), "Pattern_0");
    for (const char* slot : {"_FlagTex", "_PatternTex", "_NumberPlateTex"}) EXPECT_EQ(textureIn(own, slot), "") << slot;
    // One failed lookup for each of the three slots other than the paint.
    EXPECT_EQ(logCount("Assets: texture 'Textures/default' not found under the content folder (tried .png, .jpg, .jpeg, .json)"), 3);
    EXPECT_EQ(drawnWith(m, 1), shared_);
}

TEST_F(Records, StoredNamesGoOnTheBusAndANameLeavingTheContentFolderIsAPlaceholder)
{
    BusCustomizationManager& m = start();
    m.SaveBusCustomization(1, "paint", "Bus02_Body_2");
    m.SaveBusCustomization(1, "flag", "Flag_1");
    // This name climbs out of the texture folder; the other three slots must still be applied.
    m.SaveBusCustomization(1, "pattern", "../scenes/MainMenu");
    m.SaveBusCustomization(1, "numberPlate", "Plate_2");
    EXPECT_EQ(m.LoadBusCustomization(1, "flag"), "Flag_1");
    EXPECT_EQ(m.LoadBusCustomization(1, "other"), "default");
    m.CustomizeBus(1);
    const MaterialRef own = drawnWith(m, 1);
    EXPECT_EQ(textureIn(own), "Bus02_Body_2");
    EXPECT_EQ(textureIn(own, "_FlagTex"), "Flag_1");
    ASSERT_NE(own->texture("_PatternTex"), nullptr);
    EXPECT_TRUE(own->texture("_PatternTex")->placeholder) << "drawn as a placeholder, not its file";
    EXPECT_EQ(textureIn(own, "_NumberPlateTex"), "Plate_2");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("refused"), std::string::npos) << errors()[0];
    EXPECT_EQ(textureIn(shared_), "Pattern_0") << "the shared material is left alone";
}

TEST_F(Records, PurchasesAreSavedAndOnlyBoughtBusesAreDecorated)
{
    BusCustomizationManager& m = start();
    // Saving false creates the key, so a purchase is decided by the stored value and not by the
    // key being there.
    m.SaveBusPurchase(0, false);
    EXPECT_TRUE(store().hasKey("BusPurchased_0"));
    EXPECT_FALSE(m.IsBusPurchased(0));
    m.PurchaseBus(1);
    EXPECT_EQ(store().getInt("BusPurchased_1"), 1);
    EXPECT_EQ(logCount("Bus 1 purchased."), 1);
    m.BuyCustomization(1, "paint", "Bus02_Body_1");
    EXPECT_EQ(logCount("paint for Bus 1 purchased."), 1);

    m.LoadAllBuses();
    // Bus 0 has a stored false and bus 2 has nothing stored, so each adds one line; bus 1 is
    // decorated.
    EXPECT_EQ(logCount("Bus not purchased, cannot load."), 2);
    EXPECT_EQ(drawnWith(m, 0), shared_);
    EXPECT_EQ(textureIn(drawnWith(m, 1)), "Bus02_Body_1");
    EXPECT_EQ(drawnWith(m, 2), shared_);

    // The selected bus after a scene load.
    store().setInt("SelectedBus", 2);
    m.OnNextSceneLoaded();
    // The log still holds the two earlier lines, and the selected bus 2 adds the third.
    EXPECT_EQ(logCount("Bus not purchased, cannot load."), 3);
}

TEST_F(Records, ABusIdBelowZeroStoresAndNotesNothing)
{
    BusCustomizationManager& m = start();
    m.PurchaseBus(-1);
    m.BuyCustomization(-1, "flag", "Flag_0");
    // An id past the end: the manager holds buses 0 to 2.
    m.CustomizeBus(7);
    EXPECT_FALSE(m.IsBusPurchased(-1));
    EXPECT_EQ(m.LoadBusCustomization(-1, "flag"), "default");
    EXPECT_EQ(logCount("Bus -1 purchased."), 0);
    EXPECT_EQ(logCount("flag for Bus -1 purchased."), 0);
    EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace bw::test
