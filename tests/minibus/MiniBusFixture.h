#pragma once
// The shipped mini-bus scene on the engine's clock, without physics: trigger
// volumes are entered by calling the handlers with the volume's collider,
// as the physics step would. Optionally the simulated ads SDK with a live
// advertising manager, to count what a script shows.
#include "GameTestSupport.h"
#include "ads/RewardDispatch.h"
#include "core/CrossSceneState.h"
#include "minibus/MiniBusGamePlay.h"
#include "minibus/MiniBusPlayer.h"
#include "minibus/MiniPlayerDestroy.h"
#include "minibus/RegisterMiniBus.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Device.h"
#include "platform/vehicle/VehicleController.h"

#include <string>

namespace bw::test {

class MiniBus : public GameWorld {
protected:
    void TearDown() override
    {
        Mini_Bus_Player::resetStatics();
        GameWorld::TearDown();
    }

    // A new session on the same saves, for a test that starts the scene more than once.
    void fresh()
    {
        session_.reset();
        session_ = std::make_unique<GameSession>(saves_.path());
    }

    // The scene at level k on a device of memoryMB, its first frame run.
    void start(int level, int memoryMB = 4096, bool withAds = false)
    {
        boot(memoryMB, withAds);
        if (withAds) run(7);  // the rewarded interstitial loads 6 s after start-up
        CrossSceneState::LevelNo = level;
        load("Mini_Bus_GamePlay");
        frames(1);
    }

    MiniBusGamePlay& g() { return script<MiniBusGamePlay>(); }
    Mini_Bus_Player& p() { return script<Mini_Bus_Player>(); }
    Rigidbody& body() { return *g().MiniPlayer->getComponent<Rigidbody>(); }
    VehicleController& vehicle() { return *g().MiniPlayer->getComponent<VehicleController>(); }

    // The bus enters (or leaves) the volume at path, as the physics step reports it.
    void enter(const std::string& path) { p().onTriggerEnter(*at(path).getComponentInChildren<Collider>(true)); }
    void leave(const std::string& path) { p().onTriggerExit(*at(path).getComponentInChildren<Collider>(true)); }
    static std::string level(int k) { return "Levels/Level0" + std::to_string(k + 1) + "/"; }

    bool shown(ObjRef o) { return o->activeInHierarchy(); }
    bool boolOf(const CompRef<Animator>& a, const char* name) { return a->getBool(name); }
    int rewardedShown() const { return hub_->simAds()->shown(sdk::AdFormat::RewardedInterstitial); }
};

}  // namespace bw::test
