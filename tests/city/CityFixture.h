/*
 * Gives a test a running GameSession whose world it fills from code. The calls go in order: SetUp
 * makes the session, boot starts it and finds the scene manager, build creates the objects and
 * wires them into GamePlay's lists, and frames, run or runGame then step the clock. Triggers are
 * passed to the driven bus by hand through enter. The chosen level and bus live in the
 * CrossSceneState statics, which build writes and driven and bus read. The raw pointers refer to
 * objects of the session's world and stay null until boot or build sets them.
 */
#pragma once
// A small city built in code: the level controller with every list it
// indexes, three buses with their Player scripts, a driving-camera rig, a
// vehicle registry, and a scene manager over two stand-in scenes, so that
// the scripts run on the engine's clock without the real scene.
#include "support/RunGame.h"
#include "support/WorldServices.h"
#include "ads/AdsManager.h"
#include "app/GameSession.h"
#include "city/GamePlay.h"
#include "city/Player.h"
#include "city/RegisterCity.h"
#include "city/SceneTriggers.h"
#include "core/CrossSceneState.h"
#include "platform/runtime/SessionReset.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdk/SdkHub.h"
#include "platform/sdk/SimAdsSdk.h"
#include "platform/services/Audio.h"
#include "platform/services/Camera.h"
#include "platform/services/RenderSettings.h"
#include "platform/services/Services.h"
#include "platform/store/PreferenceStore.h"
#include "platform/vehicle/DriveCamera.h"
#include "platform/vehicle/RainDropEffect.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRegistry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bw::test {

namespace fs = std::filesystem;

// Every animator parameter the city's scripts use; a misspelt name in a
// script is logged as an error, which the tests look for.
inline List<std::string> cityAnimatorParameters()
{
    // Each animator made by animated() gets this whole list, so a name passes on any of them and
    // only one absent from the list stands out. Names must match the scripts letter for letter,
    // odd spellings included, and a new parameter has to be added here as well.
    return List<std::string>{
        "Open", "Close", "Walk", "Idle", "Idle_stand", "Mid_Animator", "End_Animator", "Animator_L5", "Fall",
        "African_elephant", "Lion_Walk", "Goat_PBR", "Goat_PBR_Run", "Goat_PBR (2)", "Goat_PBR (3)",
        "Girl_16_L5_3", "Girll_Run_OFF", "Inside", "Outside",
        // intros
        "Good_Boy", "Cheap_Officer", "Gooda_Baba", "Girl_14_Walk", "Girl_13_Walk", "Man_13_Walk", "Smart_Girl_L3",
        "Pencil_lady_L3", "T-Pose_L3", "Brown_Eyes_Girl_L3", "Cute_lady_L3", "Cheap_Officer_L3", "Gooda_Baba_L3",
        "Girl_14_L3", "Man_11", "Girl_13", "T-Pose", "Brown_Eyes_Gir", "Pencil_lady", "Smart_Girl", "Man_12",
        "Girl_14",
        // stops
        "Man_11_Walk", "Man_12_Walk", "Man_13_Walk", "Girl_12_Walk_BriefCase", "Man_15_path1", "Bus_Girl_12",
        "Bus_Girl_13", "Bus_Girl_14", "Bus_Man_11", "Bus_Man_12", "Bus_Man_13", "Girl_16_Waiting_L2",
        "Man_11_L2_P2", "Man_12_L2_P2", "Cheap_Officer_S_L2", "Gooda_Baba_mx_S_L2", "Good_boy1_S_L2",
        "Girl_16_S_L2", "Girl_13_S_L2", "Girl_14_S_L2", "Man_11_S_L2", "Girl_13_L3", "Girl_15_L3", "Man_11_L3",
        "Man_12_L3", "Smart_Girl_S_L3", "Pencil_lady_S_L3", "T-Pose_S_L3", "Brown_Eyes_Girl_S_L3",
        "Cute_lady_S_L3", "Cheap_Officer_S_L3", "Gooda_Baba_S_L3", "Girl_13_S_L3", "Man_13_S_L3", "Man_11_S_L3",
        "Girl_16_S_L3", "Girl_12_S_L3", "Girl_14_S_L3", "Girl_15_S_L3", "Man_12_S_L3", "Man_11_S_L4",
        "Girl_13_S_L4", "T-Pose_S_L4", "Brown_Eyes_Gir_S_L4", "Pencil_lady_S_L4", "Smart_Girl_S_L4",
        "Girl_14_S_L4", "DeerStag_PBR1", "DeerStag_PBR2", "DeerStag_PBR3", "DeerStag_PBR4", "DeerStag_PBR5",
        "DeerStag_PBR6", "DeerStag_PBR7", "DeerStag_PBR8", "DeerStag_PBR9", "DeerStag_PBR10", "DeerStag_PBR11",
        "DeerStag_PBR12", "DeerDoe_PBR13", "DeerDoe_PBR14", "DeerDoe_PBR15", "DeerDoe_PBR16", "DeerDoe_PBR17",
        "DeerDoe_PBR18", "DeerDoe_PBR19", "DeerDoe_PBR20", "DeerDoe_PBR21", "DeerDoe_PBR22", "DeerDoe_PBR23",
        "DeerDoe_PBR24", "DeerDoe_PBR25"};
}

// Walk X with B: the animator bool B set and the path follower on.
inline bool walking(ObjRef o, const std::string& boolName)
{
    // Both halves must hold: with the bool alone the object would animate without following its
    // path. Neither lookup is tested for null, so the object needs both components, as walkers()
    // gives; objects from followers() have no animator.
    return o->getComponent<Animator>()->getBool(boolName) && o->getComponent<PathFollower>()->enabled();
}

// GoogleTest constructs a new City for each test, so the pointers start null and the save folder
// is a new one each time.
class City : public ::testing::Test, public WorldServices {
protected:
    // run() multiplies by 60 on its own, so the two must change together.
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override
    {
        Log::get().setEcho(false);
        Log::get().clear();
        // A process id can come round again, so a folder left by an earlier run that did not reach
        // TearDown is removed first.
        fs::remove_all(saves_);
        session_ = std::make_unique<GameSession>(saves_);
    }
    void TearDown() override
    {
        // The session goes before the folder, since it was given that folder for its files.
        session_.reset();
        std::error_code ec;
        fs::remove_all(saves_, ec);
        Log::get().setEcho(true);
    }

    // The engine for a device of memoryMB, with the scene manager on the two
    // stand-in scenes; withAds adds the simulated ads SDK and a manager with
    // loaded test units (warmed up for 5 s).
    void boot(int memoryMB = 4096, bool withAds = false)
    {
        SessionParts parts;
        parts.services = ServiceOptions{memoryMB, NetworkReachability::ReachableViaLocalAreaNetwork,
                                        fs::path(BUSWAY_SOURCE_DIR) / "content", true};
        parts.input = false;
        // Triggers are delivered by enter() instead of by the physics.
        parts.physics = false;
        parts.scenesDir = fs::path(BUSWAY_SOURCE_DIR) / "tests/city/fixtures";
        parts.firstScene = false;
        if (withAds) {
            parts.sdk.emplace().autoWatchSeconds = 0.5;
            parts.sdkDir = saves_ / "sdk";
        }
        session_->boot(parts);
        scenes_ = &session_->scenes();
        if (withAds) {
            // Looked up only when ads are asked for; otherwise hub_ stays null and interstitials()
            // must not be called.
            hub_ = sdk::SdkHub::find(w());
            const ObjRef o = w().createObject("AdsManager");
            w().beginBatch();
            AdsManager& m = o->addComponent<AdsManager>();
            m.ShowTestAds = true;
            w().endBatch();
            m.InitializeAds();
            run(5);
        }
    }

    // Builds the city for this level and garage bus; its scripts start on the next frame.
    void build(int level, int bus)
    {
        // Set before any script is made, because they tell the scripts which level and bus to use.
        // The bus must be 0 to 2, since driven() and bus() index with it unchecked.
        CrossSceneState::LevelNo = level;
        CrossSceneState::_index = bus;
        // Everything up to endBatch() is one batch, so scripts find their lists and references
        // complete when they start; a script started halfway would index lists that are still
        // short.
        w().beginBatch();
        const ObjRef root = w().createObject("City");
        const ObjRef gpObj = w().createObject("GamePlay", root);
        gp_ = &gpObj->addComponent<GamePlay>();
        GamePlay& g = *gp_;

        // The driving-camera rig, its camera with the raindrops, and the registry.
        rigObj_ = w().createObject("Camera_Rig", root);
        rig_ = &rigObj_->addComponent<DriveCamera>();
        const ObjRef cam = w().createObject("Camera", rigObj_);
        camera_ = &cam->addComponent<Camera>();
        rain_ = &cam->addComponent<RainDropEffect>();
        rain_->setEnabled(false);
        g.Camera_Rig = rigObj_;
        registry_ = &w().createObject("VehicleRegistry", root)->addComponent<VehicleRegistry>();
        registry_->driveCamera = CompRef<DriveCamera>(rig_);

        // Buses.
        for (int b = 0; b < 3; ++b) {
            // Each pass appends one entry to each of the GamePlay lists below, so index b means
            // the same bus in all of them and in players_ and vehicles_. Leaving an entry out for
            // one bus would shift those after it.
            const ObjRef bo = w().createObject("Bus" + std::to_string(b), root);
            bo->setTag("Player");
            Rigidbody& rb = bo->addComponent<Rigidbody>();
            rb.useGravity = false;
            vehicles_[b] = &bo->addComponent<VehicleController>();
            Player& p = bo->addComponent<Player>();
            players_[b] = &p;
            p.GamePlay_Ref = CompRef<GamePlay>(gp_);
            p.BusSittingPersons = obj("SittingPersons", bo);
            p.Comp_Level_Coins = CompRef<Text>(&obj("CompCoins", bo)->addComponent<Text>());
            p.Coins = CompRef<Text>(&obj("Coins", bo)->addComponent<Text>());
            if (b == 1) {
                // Each of the six lists gets its own two walkers, but all are named Drop0 and
                // Drop1, so they are told apart by list and not by name. Buses 0 and 2 get none.
                for (ObjList* l : {&p.Drop_CharactersL1, &p.Drop_CharactersL2, &p.Drop_CharactersL3,
                                   &p.Drop_CharactersL4, &p.Drop_CharactersL5_1, &p.Drop_CharactersL5_2})
                    *l = walkers("Drop", 2, bo);
                p.Pick_PersonsL3_2 = followers("Pick3_2", 2, bo);
                p.Bus02WaypointsL3_2 = CompRef<WaypointPath>(&obj("Bus02Path", bo)->addComponent<WaypointPath>());
            }
            g.Bus_Player.push_back(bo);
            g.BusRain.push_back(obj("Rain", bo, false));
            g.BusCamera.push_back(obj("BusCamera", bo, false));
            g.BusDoors.push_back(CompRef<Animator>(&animated(obj("Doors", bo))));
            g.BusMirrors.push_back(obj("Mirrors", bo));
            g.BusDriver.push_back(obj("Driver", bo));
            g.BusRoofPickTimeline.push_back(obj("RoofPick", bo, false));
            g.BusRoofDropTimeline.push_back(obj("RoofDrop", bo, false));
            g.BusRoofGirls.push_back(obj("RoofGirls", bo, false));
            g.BusAudioListener.push_back(CompRef<AudioListener>(&obj("Listener", bo)->addComponent<AudioListener>()));
            g.BusWaypoints.push_back(CompRef<WaypointPath>(&obj("Waypoints", bo)->addComponent<WaypointPath>()));
            // All three buses start inactive, the one in use included; driven() and bus() still
            // reach it, as they go by pointer and index.
            bo->setActive(false);
        }

        // Level content, one object per index the scripts use.
        g.Levels = many("Level", 5, root, false);
        g.Player_Position = many("StartPose", 6, root);
        // Spread along x from 0 to 50, so a bus's position tells which start pose it was given:
        // entry 3 is at x = 30.
        for (int i = 0; i < 6; ++i) g.Player_Position[i]->setPosition(Vec3{10.0 * i, 0, 0});
        g.Level_Positions = many("StopPose", 5, root);
        for (int i = 0; i < 5; ++i) g.Level_Positions[i]->setPosition(Vec3{0, 0, 100.0 + 10 * i});
        g.TimeLine = many("TimeLine", 9, root, false);
        g.Parking = many("Parking", 10, root, false);
        g.Arrows = many("Arrow", 6, root, false);
        g.Level_CheckPoints = many("CheckPoints", 5, root, false);
        g.Traffic = many("Traffic", 5, root, false);
        g.Peoples = walkers("People", 41, root);
        g.Peoples_L3 = walkers("People3", 37, root);
        g.Peoples_L4 = walkers("People4", 17, root);
        // These three lists hold animators rather than objects, so the component is picked out of
        // each walker; each list gets two.
        for (List<CompRef<Animator>>* l : {&g.Peoples_L5, &g.Bus_Standing_L5, &g.Bus_Standing1_L5})
            for (ObjRef o : walkers("Group", 2, root)) l->push_back(CompRef<Animator>(o->getComponent<Animator>()));
        g.Animals = walkers("Animal", 33, root);
        g.Animations = many("Animation", 2, root, false);
        g.Others = walkers("Other", 3, root);
        g.Instructions = many("Instructions", 1, root, false);
        g.Bus_Sitting1 = many("Sit1_", 7, root);
        g.Bus_Sitting2 = many("Sit2_", 10, root);
        g.Bus_Sitting3 = many("Sit3_", 16, root);
        g.Bus_Sitting4 = many("Sit4_", 9, root);
        g.Bus_Sitting5 = many("Sit5_", 12, root);
        g.SitPersonsBus02 = many("SitBus02_", 4, root, false);
        g.PickPersonsL1 = followers("Pick1_", 3, root);
        g.PickPersonsL2 = followers("Pick2_", 10, root);
        g.PickPersonsL3 = followers("Pick3_", 3, root);
        g.PickPersonsL4 = followers("Pick4_", 3, root);
        g.PickPersonsL5 = followers("Pick5_", 3, root);

        g.Controlles = obj("Controlles", root, false);
        g.StartEngine = obj("StartEngine", root, false);
        g.Pause_Panel = obj("Pause_Panel", root, false);
        g.Complete_Panel = obj("Complete_Panel", root, false);
        g.L_Fail_Panel = obj("L_Fail_Panel", root, false);
        g.Loading = obj("Loading", root, false);
        g.Black_P = obj("Black_P", root, false);
        g.DayButton = obj("DayButton", root, false);
        g.DayImage = obj("DayImage", root);
        g.RainButton = obj("RainButton", root);
        g.RainImage = obj("RainImage", root, false);
        g.ENV = obj("ENV", root, false);
        for (int i = 0; i < 7; ++i) {
            AudioSource& a = obj("Audio" + std::to_string(i), root)->addComponent<AudioSource>();
            // With this off a source stays quiet until a script plays it, and the distinct names
            // clip0 to clip6 tell the seven apart.
            a.playOnAwake = false;
            a.clip = "clip" + std::to_string(i);
            g.GameAudios.push_back(CompRef<AudioSource>(&a));
        }
        AudioSource& door = obj("DoorSound", root)->addComponent<AudioSource>();
        door.playOnAwake = false;
        door.clip = "door";
        g.BusDoorSound = CompRef<AudioSource>(&door);
        g.Bus_body = CompRef<MeshRenderer>(&obj("BusBody", root)->addComponent<MeshRenderer>());
        g.Bus_Material1 = assets().material("BusPaint1");
        g.Skyboxes = List<MaterialRef>{assets().material("DaySky"), assets().material("RainSky")};
        g.Directional_Light = CompRef<Light>(&obj("Sun", root)->addComponent<Light>());
        g.Directional_Light->shadows = LightShadows::Soft;
        w().endBatch();
    }

    // ---- building blocks ----
    ObjRef obj(const std::string& name, ObjRef parent, bool active = true)
    {
        const ObjRef o = w().createObject(name, parent);
        o->setActive(active);
        return o;
    }
    ObjList many(const std::string& name, int n, ObjRef parent, bool active = true)
    {
        // The group takes the name with an s added and stays active itself, so under an active
        // parent each member's own flag decides: the name Level with n = 5 gives Levels holding
        // Level0 to Level4.
        const ObjRef group = obj(name + "s", parent);
        ObjList out;
        for (int i = 0; i < n; ++i) out.push_back(obj(name + std::to_string(i), group, active));
        return out;
    }
    static Animator& animated(ObjRef o)
    {
        Animator& a = o->addComponent<Animator>();
        a.parameters = cityAnimatorParameters();
        return a;
    }
    // People and animals: an animator and a path follower (off) on the object.
    ObjList walkers(const std::string& name, int n, ObjRef parent)
    {
        ObjList out = many(name, n, parent);
        for (ObjRef o : out) {
            animated(o);
            // Off at first, so walking() is false until a script enables it along with the
            // animator bool.
            o->addComponent<PathFollower>().setEnabled(false);
        }
        return out;
    }
    List<CompRef<PathFollower>> followers(const std::string& name, int n, ObjRef parent)
    {
        // Unlike walkers(), this adds no animator and returns the components, not the objects.
        List<CompRef<PathFollower>> out;
        for (ObjRef o : many(name, n, parent)) {
            PathFollower& f = o->addComponent<PathFollower>();
            f.setEnabled(false);
            out.push_back(CompRef<PathFollower>(&f));
        }
        return out;
    }
    // A trigger volume with this tag (what a bus or walker enters).
    Collider& volume(const std::string& tag, ObjRef parent = {})
    {
        // Each call leaves a new object in the world, so entering the same tag twice uses two
        // separate volumes.
        const ObjRef o = w().createObject("Volume_" + tag, parent);
        o->setTag(tag);
        BoxCollider& c = o->addComponent<BoxCollider>();
        c.setTrigger(true);
        return c;
    }

    // ---- running ----
    World& w() { return session_->world(); }
    World& servicesWorld() override { return w(); }
    PreferenceStore& store() { return session_->store(); }
    GamePlay& gp() { return *gp_; }
    Player& player(int bus) { return *players_[bus]; }
    // Reads the index at each call, so it follows a change made after build().
    Player& driven() { return *players_[CrossSceneState::_index]; }
    GameObject& bus() { return *gp_->Bus_Player[CrossSceneState::_index]; }
    Rigidbody& body() { return *bus().getComponent<Rigidbody>(); }
    VehicleController& vehicle(int b) { return *vehicles_[b]; }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) w().step(kFrame);
    }
    // Adding 0.5 rounds to the nearest frame: 0.03 s is 1.8 frames and gives 2, where plain
    // truncation would give 1. This counts frames, so a slowed game clock advances by less than
    // asked; runGame() is for that.
    void run(double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); }
    // Runs until the game clock has advanced by this much (whatever the time scale or the ads).
    void runGame(double seconds)
    {
        runGameTime(w(), seconds, kFrame);
    }
    // Enters a volume with the bus being driven.
    void enter(const std::string& tag) { driven().onTriggerEnter(volume(tag)); }

    int interstitials() const { return hub_->simAds()->shown(sdk::AdFormat::Interstitial); }
    std::string scene() const { return scenes_->activeScene(); }
    // Reads the object's own flag, so a child that is on inside an inactive bus still counts as
    // on.
    static bool on(ObjRef o) { return o->activeSelf(); }
    static std::vector<std::string> errors()
    {
        // The texts are copied out, so the result stays as it is when later frames log more or the
        // log is cleared.
        std::vector<std::string> out;
        for (const auto& l : Log::get().lines())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }

    // The process id keeps test programs running side by side apart, and the counter keeps tests
    // within one program apart: process 4321 would use busway-city-4321-0, then
    // busway-city-4321-1.
    fs::path saves_ = fs::temp_directory_path() /
                      ("busway-city-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    // Owns the world, so the pointers below are dead once TearDown resets it.
    std::unique_ptr<GameSession> session_;
    SceneManager* scenes_ = nullptr;
    sdk::SdkHub* hub_ = nullptr;
    GamePlay* gp_ = nullptr;
    Player* players_[3] = {};
    VehicleController* vehicles_[3] = {};
    ObjRef rigObj_;
    DriveCamera* rig_ = nullptr;
    Camera* camera_ = nullptr;
    RainDropEffect* rain_ = nullptr;
    VehicleRegistry* registry_ = nullptr;

private:
    static std::atomic<int>& counter()
    {
        // A static inside a member function of the class is one object for the whole program, even
        // with this header included in several test files, and it is atomic so that each value is
        // handed out once.
        static std::atomic<int> c{0};
        return c;
    }
};

}  // namespace bw::test
