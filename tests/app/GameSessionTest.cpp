// A new game session in the same process starts with the process-wide state
// a fresh process has: every script static, the control scheme and the ads
// manager's instance back at their launch values.
#include "AppTestSupport.h"
#include "ads/AdsManager.h"
#include "app/GameSession.h"
#include "core/CrossSceneState.h"
#include "effects/OrbitCamera.h"
#include "minibus/MiniBusPlayer.h"
#include "platform/vehicle/ControlScheme.h"
#include "platform/store/PreferenceStore.h"

#include <gtest/gtest.h>

namespace bw::test {
namespace {

TEST(GameSession, ANewSessionStartsWithTheProcessWideStateOfAFreshProcess)
{
    TempDir saves;
    AppOptions options;
    options.headless = true;
    options.saveDir = saves.path();
    options.memoryMB = 4096;
    options.contentDir = fs::path(BUSWAY_SOURCE_DIR) / "content";
    Log::get().setEcho(false);
    {
        GameSession first(options);
        first.step();
        CrossSceneState::LevelNo = 3;
        CrossSceneState::_index = 2;
        ControlScheme::set(ControlScheme::TouchScreen);
        RG_RotateAround::isDrag = true;
        RG_RotateAround1::isDrag = true;
        Mini_Bus_Player::mat[4] = true;
    }
    AdsManager fake;  // never attached: only its address stands in for a leftover instance
    AdsManager::instance = &fake;

    GameSession second(options);
    EXPECT_EQ(CrossSceneState::LevelNo, 0);
    EXPECT_EQ(CrossSceneState::_index, 0);
    EXPECT_EQ(ControlScheme::current(), ControlScheme::SteeringWheel);
    EXPECT_FALSE(RG_RotateAround::isDrag);
    EXPECT_FALSE(RG_RotateAround1::isDrag);
    EXPECT_FALSE(Mini_Bus_Player::mat[4]);
    EXPECT_NE(AdsManager::instance, &fake) << "the first scene's own manager, not the one left behind";
    Log::get().setEcho(true);
}

// Two copies on one save would each keep the whole store in memory and the
// last writer would win: the second is refused with one line naming the folder.
TEST(GameSession, ASecondCopyOnTheSameSaveFolderIsRefused)
{
    TempDir dir;
    const fs::path saves = dir / "saves";
    const auto run = [&] {
        return runBuswayWith({"--headless", "--frames", "2", "--save-dir", saves.string(), "--content",
                              BUSWAY_SOURCE_DIR "/content"},
                             testDefaults(saves));
    };
    {
        const auto first = PreferenceStore::open(saves);
        first->setInt("Total_Cash", 2500);
        const RunResult r = run();
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "busway: --save-dir: save directory '" + saves.string() +
                             "' is in use by another copy of the game; close it first or choose another folder\n");
        EXPECT_EQ(r.out, "");
    }
    const RunResult again = run();
    EXPECT_EQ(again.code, 0) << "free again once the first copy has closed: " << again.err;
}

}  // namespace
}  // namespace bw::test
