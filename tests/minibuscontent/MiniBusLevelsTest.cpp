// The mini-bus scene as shipped: it holds everything its scripts index, and
// each of its five levels plays from the intro to the level-complete panel
// with only the scene's buttons and the autopilot: both paint offers met,
// both stops run, every boarder seated. A rewarded offer repaints the bus at
// its gate.
#include "GameTestSupport.h"
#include "ads/RewardDispatch.h"
#include "app/GameSession.h"
#include "core/CrossSceneState.h"
#include "minibus/MiniBusGamePlay.h"
#include "minibus/MiniBusPlayer.h"
#include "minibus/MiniPlayerDestroy.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ContentCheck.h"
#include "platform/scene/ResolvePath.h"
#include "platform/store/PrefKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/Autopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace bw::test {
namespace {

class MiniBusLevels : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::get().setEcho(false);
        Log::get().clear();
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
    bool press(const std::string& path) { return at(path).getComponent<Button>()->press(); }
    void start(int level)
    {
        CrossSceneState::LevelNo = level;
        session->scenes().loadNow("Mini_Bus_GamePlay");
        gp = w().findObjectOfType<MiniBusGamePlay>(true);
        bus = w().findObjectOfType<Mini_Bus_Player>(true);
    }
    template <typename F>
    bool runUntil(F cond, double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (cond()) return true;
            session->step();
        }
        return cond();
    }
    // Where the intro hands over: the start-engine button on level 0, an instruction panel after.
    std::string handOver(int level)
    {
        static const char* const kPanels[] = {"Canvas/StartEngine", "Canvas/Instructions0/Ok",
                                              "Canvas/Instructions1/Ok", "Canvas/Instructions4/Ok",
                                              "Canvas/Instructions3/Ok"};
        return kPanels[level];
    }
    int openOffer()
    {
        for (int n = 1; n <= 10; ++n)
            if (active("Canvas/RewardedAdd" + std::to_string(n))) return n;
        return 0;
    }
    // Drives the level to its complete panel, answering each offer with answer(n) and
    // starting the engine again where a stop leaves it waiting. The offers met, in order.
    std::vector<int> driveToTheEnd(const std::function<void(int)>& answer)
    {
        std::vector<int> met;
        for (int guard = 0; guard < 10; ++guard) {
            const DriveResult r = driveUntil(w(), [&] {
                return active("Canvas/CompletePanel") || openOffer() != 0 || active("Canvas/Instructions2");
            }, 300);
            EXPECT_TRUE(r.ok) << r.message;
            if (!r.ok || active("Canvas/CompletePanel")) break;
            if (const int n = openOffer()) {
                met.push_back(n);
                answer(n);
            } else {
                // The third level's middle stop holds the bus with drag 5 until its Ok hands it back.
                EXPECT_EQ(gp->MiniPlayer->getComponent<Rigidbody>()->drag, 5);
                EXPECT_TRUE(press("Canvas/Instructions2/Ok"));
                EXPECT_EQ(gp->MiniPlayer->getComponent<Rigidbody>()->drag, 0) << "the Ok lets the bus drive on";
            }
        }
        return met;
    }
    int seated() { return at("MiniBus/SeatingVolume").getComponent<Mini_Player_Destroy>()->Count; }

    ScratchDir saves;
    std::unique_ptr<GameSession> session;
    MiniBusGamePlay* gp = nullptr;
    Mini_Bus_Player* bus = nullptr;
};

TEST_F(MiniBusLevels, SceneHoldsWhatItsScriptsIndex)
{
    start(0);
    for (const std::string& problem : checkContent(w())) ADD_FAILURE() << problem;
}

class EveryLevel : public MiniBusLevels, public ::testing::WithParamInterface<int> {};

TEST_P(EveryLevel, PlaysFromTheIntroToTheRewardWithTheScenesButtons)
{
    const int level = GetParam();
    // Passengers seated: the intro's boarders (levels 0 and 1), then the middle stop's.
    static const int kBoarders[] = {5 + 3, 8 + 3, 4, 4, 5};
    start(level);
    ASSERT_NE(gp, nullptr);
    ASSERT_TRUE(runUntil([&] { return active(handOver(level)); }, 70)) << "the intro never handed over";
    ASSERT_TRUE(press(handOver(level)));

    const std::vector<int> met = driveToTheEnd([&](int n) {
        EXPECT_TRUE(press("Canvas/RewardedAdd" + std::to_string(n) + "/Decline"));
    });
    ASSERT_TRUE(active("Canvas/CompletePanel"));
    EXPECT_EQ(met, (std::vector<int>{2 * level + 1, 2 * level + 2})) << "the level's offers, in order";

    // The voice lines along the route played, and the bus went through the barrier, which closed behind it.
    static const std::vector<std::vector<int>> kVoices{{0, 2}, {1}, {0}, {1}, {2}};
    for (int i = 0; i < 3; ++i) {
        const bool heard = std::find(kVoices[level].begin(), kVoices[level].end(), i) != kVoices[level].end();
        EXPECT_EQ(gp->AciveSounds[i]->activeSelf(), heard) << "voice line " << i;
    }
    const std::string root = "Levels/Level0" + std::to_string(level + 1);
    if (level == 1 || level == 3) {
        const Animator& barrier = *at(root + "/Barrier").getComponent<Animator>();
        EXPECT_TRUE(barrier.getBool("Close"));
        EXPECT_FALSE(barrier.getBool("Open"));
        EXPECT_EQ(bus->Gate, at(root + "/Barrier").ref()) << "the bus never went through the barrier";
    }
    EXPECT_FALSE(at(root + "/MiddleStop").activeSelf());
    EXPECT_FALSE(at(root + "/EndStop").activeSelf());
    EXPECT_EQ(seated(), kBoarders[level]);
    EXPECT_EQ(session->store().getInt(prefKey("LevelsCity", level)), 1);
    EXPECT_EQ(session->store().getInt("Total_Cash"), 500);
    EXPECT_EQ(at("Canvas/CompletePanel/Coins").getComponent<Text>()->text(), "500");
    EXPECT_EQ(at("Canvas/CompletePanel/Comp_Level_Coins").getComponent<Text>()->text(), "0");
    for (const auto& line : Log::get().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;

    // The panel goes with the tap, so a second tap cannot skip a level.
    ASSERT_TRUE(press("Canvas/CompletePanel/Next"));
    EXPECT_FALSE(active("Canvas/CompletePanel"));
    EXPECT_EQ(CrossSceneState::LevelNo, level + 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(0, 5),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// An accepted offer, once its reward comes, opens its paint gate: the bus
// comes through it in the gate's paint and the gate shows it was passed.
TEST_F(MiniBusLevels, RewardedOfferRepaintsTheBusAtItsGate)
{
    start(0);
    ASSERT_TRUE(runUntil([&] { return active(handOver(0)); }, 70));
    ASSERT_TRUE(press(handOver(0)));
    driveToTheEnd([&](int n) {
        if (n == 1) {
            EXPECT_TRUE(press("Canvas/RewardedAdd1/Accept"));
            EXPECT_TRUE(Mini_Bus_Player::mat[0]);
            RewardDispatch::run();  // what the ads manager runs once the reward is earned
            EXPECT_FALSE(Mini_Bus_Player::mat[0]) << "a reward is granted once";
        } else {
            EXPECT_TRUE(press("Canvas/RewardedAdd" + std::to_string(n) + "/Decline"));
        }
    });
    EXPECT_EQ(bus->MiniCoach_Mesh1->material->name(), "MiniBus_Body_Red");
    EXPECT_EQ(bus->MiniCoach_Mesh2->material->name(), "MiniBus_Door_Red");
    EXPECT_EQ(bus->MiniCoach_Mesh3->material->name(), "MiniBus_Door_Red");
    GameObject& gate = *bus->Other1;
    EXPECT_FALSE(gate.getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(gate.child(0)->activeSelf());
    EXPECT_TRUE(gate.child(2)->activeSelf());
    // The declined offer's gate stayed shut: the bus kept that gate's colour off.
    EXPECT_FALSE(bus->Other2->getComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(bus->Other2->child(0)->activeSelf());
}

}  // namespace
}  // namespace bw::test
