// The level scenes' LoadCustomization: the selected garage bus's chosen
// body texture and flag on its body material, from the saved choices.
#include "GameTestSupport.h"

#include "garage/LoadCustomization.h"

#include <optional>

namespace bw::test {
namespace {

// A LoadCustomization is assembled by hand with three buses, each with an empty material and short
// lists of body and flag textures. start() puts the saved choices in the store first, adds the
// component, then runs one frame, after which the materials hold the result. The textures are bare
// objects with a name, which is enough because the tests compare names only.
TextureRef texture(const std::string& name)
{
    auto t = std::make_shared<Texture>();
    t->name = name;
    return t;
}

class InLevel : public GameWorld {
protected:
    // A LoadCustomization with three buses of two body textures and two flags each.
    LoadCustomization& start(const std::map<std::string, int>& saved)
    {
        for (const auto& [key, value] : saved) store().setInt(key, value);
        const ObjRef o = w().createObject("LoadCustomization");
        w().beginBatch();
        auto& l = o->addComponent<LoadCustomization>();
        for (int n = 0; n < 3; ++n) {
            // The list counts from 0 and the names from 1, so n = 2 gives "Bus03".
            const std::string bus = "Bus0" + std::to_string(n + 1);
            // The material starts without textures, so an empty name later means that nothing was
            // put in that slot.
            l.buses[n].vehicleMaterial = std::make_shared<Material>(bus + "_Body");
            l.buses[n].bodyTextures = List<TextureRef>{texture(bus + "_Body_0"), texture(bus + "_Body_1")};
            l.buses[n].flagTextures = List<TextureRef>{texture("Flag_0"), texture("Flag_1")};
        }
        w().endBatch();
        frames(1);
        return l;
    }
    static std::string held(const LoadCustomization& l, int n, std::string_view slot)
    {
        const TextureRef t = l.buses[n].vehicleMaterial->texture(slot);
        return t ? t->name : "";
    }
};

struct Case {
    const char* name;
    std::map<std::string, int> saved;
    // No n equals -1, so with that value all three buses are expected to stay bare.
    int bus;           // the bus expected decorated; -1 none
    std::string body;  // expected on that bus
    std::string flag;
};

class Applying : public InLevel, public ::testing::WithParamInterface<Case> {};

TEST_P(Applying, DecoratesOnlyTheSelectedBus)
{
    const Case& c = GetParam();
    const LoadCustomization& l = start(c.saved);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(held(l, n, Material::mainSlot), n == c.bus ? c.body : "");
        EXPECT_EQ(held(l, n, LoadCustomization::kFlagSlot), n == c.bus ? c.flag : "");
    }
}

// For Bus03, SelectedBus is 2 and both indexes are 1, giving Bus03_Body_1 and Flag_1; the choice
// saved for Bus01 is ignored. Flag 7 is beyond a list of two, so the flag slot stays empty while
// body 1 is still applied.
INSTANTIATE_TEST_SUITE_P(
    Saves, Applying,
    ::testing::Values(Case{"NothingStoredIsBus01sFirstItems", {}, 0, "Bus01_Body_0", "Flag_0"},
                      Case{"TheChoicesOfBus03", {{"SelectedBus", 2}, {"Bus03SelectedTextureIndex", 1}, {"Bus03SelectedFlagIndex", 1}, {"Bus01SelectedTextureIndex", 1}}, 2, "Bus03_Body_1", "Flag_1"},
                      Case{"AnotherBusChangesNothing", {{"SelectedBus", 3}}, -1, "", ""},
                      Case{"AFlagBeyondTheListKeepsTheBody", {{"SelectedBus", 1}, {"Bus02SelectedTextureIndex", 1}, {"Bus02SelectedFlagIndex", 7}}, 1, "Bus02_Body_1", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bw::test
