// The city scene as shipped: it holds everything its scripts index, its
// weather buttons are wired, and each of its five levels plays from the
// intro to the level-complete panel on the autopilot with every garage bus,
// through every stop, checkpoint and event volume, with every walker taken
// in at the door.
#include "GameTestSupport.h"
#include "app/GameSession.h"
#include "city/GamePlay.h"
#include "city/SceneTriggers.h"
#include "core/CrossSceneState.h"
#include "platform/scene/ContentCheck.h"
#include "platform/scene/ResolvePath.h"
#include "platform/services/MeshRenderer.h"
#include "platform/store/PrefKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace bw::test {
namespace {

class CityLevels : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::get().setEcho(false);
        Log::get().clear();
        CrossSceneState::reset();
        AppOptions options;
        options.saveDir = saves.path();
        options.memoryMB = 4096;
        options.contentDir = contentDir();
        session = std::make_unique<GameSession>(options);
    }
    void TearDown() override { Log::get().setEcho(true); }

    World& w() { return session->world(); }
    GameObject& at(const std::string& path)
    {
        const ObjRef o = resolvePath(w(), path);
        if (o.isNull()) throw std::runtime_error("no object '" + path + "'");
        return *o;
    }
    bool active(const std::string& path) { return at(path).activeInHierarchy(); }
    void start(int level, int bus)
    {
        CrossSceneState::LevelNo = level;
        CrossSceneState::_index = bus;
        session->scenes().loadNow("GamePlay");
        gp = w().findObjectOfType<GamePlay>(true);
    }
    // Runs frames until cond holds; false after seconds of game frames.
    template <typename F>
    bool runUntil(F cond, double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (cond()) return true;
            session->step();
        }
        return cond();
    }
    // Walkers taken in by the boarding volume at the door of the bus in play.
    int takenIn(int busIndex)
    {
        GameObject& door = at("Buses/Bus0" + std::to_string(busIndex + 1) + "/DoorVolume");
        if (const auto* d = door.getComponent<Bus02characterdestroy>()) return d->count1;
        return door.getComponent<characterdestroy>()->count;
    }

    ScratchDir saves;
    std::unique_ptr<GameSession> session;
    GamePlay* gp = nullptr;
};

TEST_F(CityLevels, SceneHoldsWhatItsScriptsIndex)
{
    start(0, 0);
    for (const std::string& problem : checkContent(w())) ADD_FAILURE() << problem;
}

// The crowd the intros of levels 1 to 3 show stands on each of their streets
// (120 m apart), where the intro's camera looks.
TEST_F(CityLevels, TheIntrosCrowdStandsOnEveryStreetThatShowsIt)
{
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        start(level, 0);
        ASSERT_TRUE(runUntil([&] { return gp->Peoples[34]->activeInHierarchy(); }, 40));
        bool onThisStreet = false;
        for (const MeshRenderer* m : gp->Peoples[34]->getComponentsInChildren<MeshRenderer>())
            onThisStreet = onThisStreet || std::abs(m->gameObject().position().x - 120.0 * level) < 30;
        EXPECT_TRUE(onThisStreet);
    }
}

// The weather buttons swap each other, and the storm comes and goes with the
// bus's rain.
TEST_F(CityLevels, RainButtonBringsTheStormAndTheDayButtonEndsIt)
{
    start(0, 0);
    ASSERT_TRUE(runUntil([&] { return active("Canvas/StartEngine"); }, 45));
    ASSERT_TRUE(at("Canvas/HUD/RainButton").getComponent<Button>()->press());
    EXPECT_TRUE(active("Canvas/HUD/DayButton"));
    EXPECT_TRUE(active("Canvas/HUD/RainImage"));
    EXPECT_FALSE(active("Canvas/HUD/RainButton"));
    EXPECT_FALSE(active("Canvas/HUD/DayImage"));
    EXPECT_TRUE(active("Buses/Bus01/Rain"));
    EXPECT_TRUE(runUntil([&] { return active("Buses/Bus01/Rain/Flash"); }, 31)) << "no flash while it rains";

    ASSERT_TRUE(at("Canvas/HUD/DayButton").getComponent<Button>()->press());
    EXPECT_TRUE(active("Canvas/HUD/RainButton"));
    EXPECT_TRUE(active("Canvas/HUD/DayImage"));
    EXPECT_FALSE(active("Buses/Bus01/Rain"));
}

bool walked(const ObjRef& who) { return who->getComponent<PathFollower>()->distance() > 0; }
bool animatorBool(const ObjRef& who, const char* name) { return who->getComponent<Animator>()->getBool(name); }

struct LevelRun {
    int level;
    const char* root;                // the level's content root under Levels
    std::vector<const char*> stops;  // its stop volumes, in route order
    int boarders;                    // walkers who get on during the level
    // What the level's event and power volumes leave behind once the bus has been through them.
    std::function<void(GamePlay&, World&)> events;
};

const std::vector<LevelRun>& levelRuns()
{
    static const std::vector<LevelRun> runs{
        {0, "Levels/Level01", {"Stop_Boarding", "Stop_Final"}, 6,
         [](GamePlay& gp, World&) { EXPECT_TRUE(walked(gp.Animals[3])) << "the goats never ran"; }},
        {1, "Levels/Level02", {"Stop_Event", "Stop_Boarding", "Stop_Final"}, 9,
         [](GamePlay& gp, World&) {
             EXPECT_TRUE(animatorBool(gp.Animals[1], "African_elephant"));
             EXPECT_TRUE(gp.Traffic[2]->activeSelf()) << "no torque zone on the route";
         }},
        {2, "Levels/Level03", {"Stop_Event", "Stop_Boarding", "Stop_Final"}, 12,
         [](GamePlay& gp, World&) {
             EXPECT_TRUE(animatorBool(gp.Animals[32], "Lion_Walk"));
             EXPECT_TRUE(gp.Traffic[2]->activeSelf()) << "no torque zone on the route";
         }},
        {3, "Levels/Level04", {"Stop_DeerCrossing", "Stop_Final"}, 8,
         [](GamePlay& gp, World&) { EXPECT_TRUE(walked(gp.Animals[7])) << "the deer never crossed"; }},
        {4, "Levels/Level05", {"Stop_Middle", "Stop_Final"}, 11,
         [](GamePlay& gp, World& w) {
             EXPECT_TRUE(animatorBool(gp.Peoples[40], "Girll_Run_OFF"));
             EXPECT_TRUE(resolvePath(w, "Levels/Level05/Girl_Kerb").isNull()) << "the girl at the kerb is still there";
             const auto& vc = *gp.bus().getComponent<VehicleController>();
             EXPECT_EQ(vc.engineTorque, 800);
             EXPECT_EQ(vc.maxSpeed, 60);
         }},
    };
    return runs;
}

class EveryLevelWithEveryBus : public CityLevels, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(EveryLevelWithEveryBus, PlaysFromTheIntroToTheRewardOnTheAutopilot)
{
    const auto [level, busIndex] = GetParam();
    const LevelRun& run = levelRuns()[static_cast<std::size_t>(level)];
    start(level, busIndex);
    ASSERT_NE(gp, nullptr);
    ASSERT_TRUE(runUntil([&] { return active("Canvas/StartEngine"); }, 45)) << "the intro never handed over";
    ASSERT_TRUE(at("Canvas/StartEngine").getComponent<Button>()->press());

    double maxOffRoute = 0;
    Autopilot* pilot = nullptr;
    const DriveResult r = driveUntil(w(), [&] {
        if (pilot == nullptr) pilot = gp->Bus_Player[busIndex]->getComponent<Autopilot>();
        if (pilot != nullptr) maxOffRoute = std::max(maxOffRoute, pilot->maxOffRoute());
        return active("Canvas/Complete_Panel") || active("Canvas/L_Fail_Panel");
    }, 300);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_FALSE(active("Canvas/L_Fail_Panel")) << "the route ran into a fail volume";
    EXPECT_LT(maxOffRoute, 3.0);

    for (const char* stop : run.stops) EXPECT_FALSE(at(std::string(run.root) + "/" + stop).activeSelf()) << stop;
    const GameObject& checkpoints = *gp->Level_CheckPoints[level];
    for (std::size_t c = 0; c < checkpoints.childCount(); ++c) {
        const GameObject& cp = *checkpoints.children()[c];
        EXPECT_TRUE(cp.child(1)->activeSelf()) << "checkpoint " << c << " not passed";
    }

    // Every walker of the level reached the door and was taken in.
    EXPECT_EQ(takenIn(busIndex), run.boarders);
    run.events(*gp, w());

    EXPECT_EQ(session->store().getInt(prefKey("levels", level)), 1);
    EXPECT_EQ(session->store().getInt("Total_Cash"), 500);
    EXPECT_EQ(at("Canvas/Complete_Panel/Coins").getComponent<Text>()->text(), "500");
    for (const auto& line : Log::get().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelWithEveryBus,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Range(0, 3)),
                         [](const auto& info) {
                             return "Level" + std::to_string(std::get<0>(info.param)) + "Bus" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace bw::test
