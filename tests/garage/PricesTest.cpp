// Prices come from the content and cash changes from play: a negative price
// is refused when the scene loads, naming the object and field, and no
// change of cash wraps round the 32-bit range a saved balance has.
#include "GarageFixture.h"

#include "core/Cash.h"

#include <gmock/gmock.h>

#include <climits>
#include <fstream>
#include <sstream>

namespace bw::test {
namespace {

using ::testing::HasSubstr;

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Prices : public GameWorld {};

// Before, price -2147483648 overflowed on purchase (the save held
// -2147483148) and price -1 paid the player for buying.
TEST_F(Prices, ANegativePriceIsRefusedAtLoadNamingTheObjectAndField)
{
    const std::string menu = readAll(contentDir() / "scenes/MainMenu.json");
    const struct {
        const char* was;
        const char* now;
        const char* field;
    } cases[] = {
        {"\"VehiclePrice\": [0, 2000, 5000]", "\"VehiclePrice\": [0, -2147483648, 5000]",
         "VehicleSelection.VehiclePrice[1] is -2147483648; it must not be negative"},
        {"\"Bus02texturePrices\": [0, 300, 600, 1200]", "\"Bus02texturePrices\": [0, 300, -1, 1200]",
         "CustomizationController.Bus02texturePrices[2] is -1; it must not be negative"},
        {"\"bodyPrices\": [0, 300, 600, 1200]", "\"bodyPrices\": [-5, 300, 600, 1200]",
         "bodyPrices[0] is -5; it must not be negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        const std::size_t at = menu.find(c.was);
        ASSERT_NE(at, std::string::npos);
        TempDir content;
        fs::create_directories(content / "scenes");
        fs::copy_file(contentDir() / "build.json", content / "build.json");
        std::string spoilt = menu;
        spoilt.replace(at, std::string(c.was).size(), c.now);
        std::ofstream(content / "scenes/MainMenu.json", std::ios::binary) << spoilt;

        World world;
        installServices(world, ServiceOptions{4096, NetworkReachability::ReachableViaLocalAreaNetwork, content.path(), true});
        auto& scenes = world.addSystem<SceneManager>(world, content.path());
        try {
            scenes.loadNow("MainMenu");
            ADD_FAILURE() << "the scene loaded";
        } catch (const SceneError& e) {
            EXPECT_THAT(e.what(), HasSubstr("MainMenu.json: object '"));
            EXPECT_THAT(e.what(), HasSubstr(c.field));
        }
    }
}

TEST(Cash, ChangesStopAtTheEndsOfTheSavedRange)
{
    Log::get().setEcho(false);
    Log::get().clear();
    EXPECT_EQ(cashAfter(2500, -2000), 500);
    EXPECT_EQ(cashAfter(0, 500), 500);
    EXPECT_EQ(cashAfter(INT_MAX - 100, 500), INT_MAX);
    EXPECT_EQ(cashAfter(INT_MIN + 1, -2), INT_MIN);
    // Paying a price of -2147483648 from 500 once wrapped to -2147483148.
    EXPECT_EQ(cashAfter(500, -static_cast<long long>(INT_MIN)), INT_MAX);
    EXPECT_EQ(Log::get().errorCount(), 3u) << "each clamp is named";
    Log::get().setEcho(true);
}

}  // namespace
}  // namespace bw::test
