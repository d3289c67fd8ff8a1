#include "city/GamePlay.h"

#include "core/Ads.h"
#include "core/SaveKeys.h"
#include "core/SceneAccess.h"
#include "core/SceneNames.h"
#include "platform/runtime/FailureEndsStep.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Audio.h"
#include "platform/services/Camera.h"
#include "platform/services/Device.h"
#include "platform/services/RenderSettings.h"
#include "platform/vehicle/ControlScheme.h"
#include "platform/vehicle/DriveCamera.h"
#include "platform/vehicle/RainDropEffect.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRegistry.h"

namespace bw {

namespace {

// Devices above this size get interstitials at level changes and in the weather buttons.
constexpr int kLowEndMB = 2048;

bool highEnd()
{
    return device().memoryMB() > kLowEndMB;
}

void show(ObjRef o)
{
    o->setActive(true);
}
void hide(ObjRef o)
{
    o->setActive(false);
}

// Walk X with B: the animator bool B of X true and X's path follower on.
// The intros of levels 1 and 2 find both on the person or a child of it.
void walkInChildren(ObjRef person, const char* boolName)
{
    Animator* a = person->getComponentInChildren<Animator>(true);
    if (a == nullptr) throw MissingReference("'" + person->path() + "' has no Animator");
    a->setBool(boolName, true);
    PathFollower* f = person->getComponentInChildren<PathFollower>(true);
    if (f == nullptr) throw MissingReference("'" + person->path() + "' has no PathFollower");
    f->setEnabled(true);
}

}  // namespace

void GamePlay::bind(Binder<GamePlay>& b)
{
    // Per bus: indexed by the garage bus, 0 to 2.
    b.field("Bus_Player", &GamePlay::Bus_Player).minCount(3)
        .field("BusRain", &GamePlay::BusRain).minCount(3)
        .field("BusCamera", &GamePlay::BusCamera).minCount(3)
        .field("BusDoors", &GamePlay::BusDoors).minCount(3)
        .field("BusMirrors", &GamePlay::BusMirrors).minCount(3)
        .field("BusDriver", &GamePlay::BusDriver).minCount(3)
        .field("BusRoofPickTimeline", &GamePlay::BusRoofPickTimeline).minCount(3)
        .field("BusRoofDropTimeline", &GamePlay::BusRoofDropTimeline).minCount(3)
        .field("BusRoofGirls", &GamePlay::BusRoofGirls).minCount(3)
        .field("BusAudioListener", &GamePlay::BusAudioListener).minCount(3)
        .field("BusWaypoints", &GamePlay::BusWaypoints).minCount(3);
    // Level content, up to the highest index the intros and stop sequences use.
    b.field("Levels", &GamePlay::Levels).minCount(5)
        .field("Player_Position", &GamePlay::Player_Position).minCount(6)
        .field("Level_Positions", &GamePlay::Level_Positions).minCount(5)
        .field("TimeLine", &GamePlay::TimeLine).minCount(9)
        .field("Parking", &GamePlay::Parking).minCount(10)
        .field("Arrows", &GamePlay::Arrows).minCount(6)
        .field("Level_CheckPoints", &GamePlay::Level_CheckPoints).minCount(5)
        .field("Traffic", &GamePlay::Traffic).minCount(5)
        .field("Peoples", &GamePlay::Peoples).minCount(41)
        .field("Peoples_L3", &GamePlay::Peoples_L3).minCount(37)
        .field("Peoples_L4", &GamePlay::Peoples_L4).minCount(17)
        .field("Peoples_L5", &GamePlay::Peoples_L5)
        .field("Bus_Standing_L5", &GamePlay::Bus_Standing_L5)
        .field("Bus_Standing1_L5", &GamePlay::Bus_Standing1_L5)
        .field("Animals", &GamePlay::Animals).minCount(33)
        .field("Animations", &GamePlay::Animations).minCount(2)
        .field("Others", &GamePlay::Others).minCount(3)
        .field("Instructions", &GamePlay::Instructions).minCount(1)
        .field("Bus_Sitting1", &GamePlay::Bus_Sitting1).minCount(7)
        .field("Bus_Sitting2", &GamePlay::Bus_Sitting2).minCount(10)
        .field("Bus_Sitting3", &GamePlay::Bus_Sitting3).minCount(16)
        .field("Bus_Sitting4", &GamePlay::Bus_Sitting4).minCount(9)
        .field("Bus_Sitting5", &GamePlay::Bus_Sitting5).minCount(12)
        .field("SitPersonsBus02", &GamePlay::SitPersonsBus02)
        .field("PickPersonsL1", &GamePlay::PickPersonsL1)
        .field("PickPersonsL2", &GamePlay::PickPersonsL2).minCount(10)
        .field("PickPersonsL3", &GamePlay::PickPersonsL3)
        .field("PickPersonsL4", &GamePlay::PickPersonsL4)
        .field("PickPersonsL5", &GamePlay::PickPersonsL5);
    b.field("Camera_Rig", &GamePlay::Camera_Rig).required()
        .field("Controlles", &GamePlay::Controlles).required()
        .field("StartEngine", &GamePlay::StartEngine).required()
        .field("Pause_Panel", &GamePlay::Pause_Panel).required()
        .field("Complete_Panel", &GamePlay::Complete_Panel).required()
        .field("L_Fail_Panel", &GamePlay::L_Fail_Panel).required()
        .field("Loading", &GamePlay::Loading).required()
        .field("Black_P", &GamePlay::Black_P).required()
        .field("DayButton", &GamePlay::DayButton).required()
        .field("DayImage", &GamePlay::DayImage).required()
        .field("RainButton", &GamePlay::RainButton).required()
        .field("RainImage", &GamePlay::RainImage).required()
        .field("ENV", &GamePlay::ENV).required()
        .field("GameAudios", &GamePlay::GameAudios).minCount(7)
        .field("BusDoorSound", &GamePlay::BusDoorSound).required()
        .field("Bus_body", &GamePlay::Bus_body).required()
        .field("Bus_Material1", &GamePlay::Bus_Material1)
        .field("Skyboxes", &GamePlay::Skyboxes).minCount(2)
        .field("Directional_Light", &GamePlay::Directional_Light).required();
    b.field("Player1", &GamePlay::Player1)
        .field("Player2", &GamePlay::Player2)
        .field("Rainweather", &GamePlay::Rainweather);
    b.op("Fuel_Filling", &GamePlay::Fuel_Filling)
        .op("GamePause", &GamePlay::GamePause)
        .op("Game_Resume", &GamePlay::Game_Resume)
        .op("Rain_Function", &GamePlay::Rain_Function)
        .op("Day_Function", &GamePlay::Day_Function)
        .op("Returntonormaltime", &GamePlay::Returntonormaltime)
        .op("Restart", &GamePlay::Restart)
        .op("Home_MainMenu_btn", &GamePlay::Home_MainMenu_btn)
        .op("Next_Level", &GamePlay::Next_Level)
        .op("Engine_OFF", &GamePlay::Engine_OFF)
        .op("Engine_Start", &GamePlay::Engine_Start)
        .op("SteeringControl", &GamePlay::SteeringControl)
        .op("ScreenTouch", &GamePlay::ScreenTouch)
        .op("Controlles_Function", &GamePlay::Controlles_Function)
        .op("ChangeCamera", &GamePlay::ChangeCamera);
}

// ---- shared helpers ---------------------------------------------------------------

DriveCamera& GamePlay::rig() const
{
    return componentOf<DriveCamera>(Camera_Rig, "DriveCamera");
}

RainDropEffect& GamePlay::rainDrops() const
{
    // On the rig's child camera, which may be hidden with the rig during a cut-scene.
    RainDropEffect* r = Camera_Rig->getComponentInChildren<RainDropEffect>(true);
    if (r == nullptr) throw MissingReference("'" + Camera_Rig->path() + "' has no RainDropEffect");
    return *r;
}

GameObject& GamePlay::bus() const
{
    return *Bus_Player[CrossSceneState::_index];
}

void GamePlay::placeBus(ObjRef pose) const
{
    bus().setPose(pose->position(), pose->rotation());
}

namespace {

Camera& drivingCamera(ObjRef rig)
{
    Camera* c = rig->getComponentInChildren<Camera>(true);
    if (c == nullptr) throw MissingReference("'" + rig->path() + "' has no Camera");
    return *c;
}

// The registry's active vehicle, or none (no registry, or no bus driving).
VehicleController* activeVehicle(World& world)
{
    VehicleRegistry* r = VehicleRegistry::find(world);
    return r != nullptr ? r->activeVehicle() : nullptr;
}

}  // namespace

// ---- scene set-up -------------------------------------------------------------

void GamePlay::onCreate()
{
    ENV->setActive(true);
}

void GamePlay::onStart()
{
    // A missing object or an index outside a list ends the set-up silently.
    failureEndsStepSilently([&] {
        setUp();
    });
}

void GamePlay::setUp()
{
    const int index = CrossSceneState::_index;
    const int level = CrossSceneState::LevelNo;

    if (index == 1) Player2 = true;
    if (index == 0) Player1 = true;

    audio().setVolume(1);
    show(Bus_Player[index]);
    rig().target = CompRef<VehicleController>(&componentOf<VehicleController>(Bus_Player[index], "VehicleController"));

    withAds([](AdsManager& a) { a.hideTopLeftBanner(); });
    withAds([](AdsManager& a) { a.hideBottomLeftBanner(); });
    withAds([](AdsManager& a) { a.showBannerTopRight(); });

    show(Levels[level]);

    if (Player1) {
        DriveCamera& r = rig();
        r.chaseDistance = 22;
        r.chaseHeight = 6;
        r.chasePitch = 2;
        r.minFieldOfView = 40;
    }
    if (Player2) {
        DriveCamera& r = rig();
        r.chaseDistance = 24.5;
        r.chaseHeight = 7.5;
        r.chasePitch = 5;
    }

    if (level == 0) {
        Bus_body->material = Bus_Material1;
        placeBus(Player_Position[0]);
        startRoutine("Level01", Level01());
    }
    if (level == 1) {
        placeBus(Player_Position[1]);
        startRoutine("Level02", Level02());
    }
    if (level == 2) {
        placeBus(Player_Position[2]);
        startRoutine("Level03", Level03());
    }
    if (level == 3) {
        Bus_body->material = Bus_Material1;
        placeBus(Player_Position[3]);
        startRoutine("Level04", Level04());
    }
    if (level == 4) {
        Rainweather = true;
        renderSettings().setSkybox(Skyboxes[1]);
        show(DayButton);
        hide(DayImage);
        hide(RainButton);
        show(RainImage);
        placeBus(Player_Position[4]);
        startRoutine("Level05", Level05());
    }
}

// ---- pause and resume ---------------------------------------------------------

void GamePlay::GamePause()
{
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
    if (VehicleController* v = activeVehicle(world())) v->setDrag(7);
    show(Pause_Panel);
    audio().setVolume(0);
    show(Loading);
    startRoutine("Game_Pause", Game_Pause());
}

Routine GamePlay::Game_Pause()
{
    // The game runs on under the loading cover and freezes only at the end.
    co_await wait(4);
    hide(Loading);
    withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(0.1);
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
    withAds([](AdsManager& a) { a.showRectangleBannerBottomLeft(); });
    time().setTimeScale(0);
}

// A pause still counting down must not freeze the game after the player has
// left the pause panel: the resume and the three transitions end it.
void GamePlay::endPendingPause()
{
    stopRoutine("Game_Pause");
}

void GamePlay::Game_Resume()
{
    endPendingPause();
    withAds([](AdsManager& a) { a.showBannerTopRight(); });
    withAds([](AdsManager& a) { a.hideTopBanner(); });
    withAds([](AdsManager& a) { a.hideBottomLeftBanner(); });
    withAds([](AdsManager& a) { a.hideTopLeftBanner(); });
    hide(Pause_Panel);
    time().setTimeScale(1);
    audio().setVolume(1);
    if (VehicleController* v = activeVehicle(world())) v->setDrag(0);
}

// ---- scene transitions ----------------------------------------------------------

void GamePlay::Restart()
{
    endPendingPause();
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
    time().setTimeScale(1);
    startRoutine("Restart_Loading", Restart_Loading());
}

Routine GamePlay::Restart_Loading()
{
    show(Loading);
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
    withAds([](AdsManager& a) { a.showRectangleBannerBottomLeft(); });
    co_await wait(2);
    withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(3);
    audio().setVolume(1);
    SceneManager::of(world()).loadScene(scenes::GamePlay);
}

void GamePlay::Home_MainMenu_btn()
{
    endPendingPause();
    time().setTimeScale(1);
    show(Loading);
    startRoutine("Loading_Home", Loading_Home());
}

Routine GamePlay::Loading_Home()
{
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
    withAds([](AdsManager& a) { a.showRectangleBannerBottomLeft(); });
    co_await wait(2);
    withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(3);
    audio().setVolume(1);
    SceneManager::of(world()).loadScene(scenes::MainMenu);
}

void GamePlay::Next_Level()
{
    endPendingPause();
    CrossSceneState::LevelNo += 1;
    show(Loading);
    // Past the fifth level the mode is finished: back to the menu's mode selection.
    if (CrossSceneState::LevelNo <= 4)
        startRoutine("NextLevel_Loading", NextLevel_Loading());
    else
        startRoutine("MainMenu_Loading", MainMenu_Loading());
}

Routine GamePlay::NextLevel_Loading()
{
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
    withAds([](AdsManager& a) { a.showRectangleBannerBottomLeft(); });
    co_await wait(2);
    if (highEnd()) withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(4);
    SceneManager::of(world()).loadScene(scenes::GamePlay);
}

Routine GamePlay::MainMenu_Loading()
{
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
    withAds([](AdsManager& a) { a.showRectangleBannerBottomLeft(); });
    co_await wait(2);
    withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(4);
    prefs().setInt(keys::main, 1);
    prefs().setInt(keys::Modes, 1);
    co_await wait(4);
    SceneManager::of(world()).loadScene(scenes::MainMenu);
}

// ---- engine and other buttons -----------------------------------------------------

void GamePlay::Engine_OFF()
{
    GameAudios[2]->pause();
    GameAudios[3]->pause();
    GameAudios[4]->pause();
    GameAudios[5]->pause();
    if (VehicleController* v = activeVehicle(world())) {
        v->stopEngine();
        v->setDrag(7);
    }
    hide(Controlles);
}

void GamePlay::Engine_Start()
{
    if (VehicleController* v = activeVehicle(world())) {
        v->startEngine();
        v->setDrag(0);
    }
    startRoutine("EngineStart", EngineStart());
}

Routine GamePlay::EngineStart()
{
    co_await wait(1.5);
    show(Controlles);
    GameAudios[3]->play();
    GameAudios[5]->play();
    if (CrossSceneState::LevelNo == 4) {
        show(BusRain[CrossSceneState::_index]);
        rainDrops().setEnabled(true);
    }
}

void GamePlay::Controlles_Function()
{
    startRoutine("Controles", Controles());
}

Routine GamePlay::Controles()
{
    co_await wait(1.5);
    show(Controlles);
}

void GamePlay::Fuel_Filling()
{
    startRoutine("Fuell", Fuell());
}

Routine GamePlay::Fuell()
{
    co_await wait(2);
    show(Instructions[0]);
}

void GamePlay::SteeringControl()
{
    prefs().setInt(keys::control, 0);
    ControlScheme::set(ControlScheme::SteeringWheel);
}

void GamePlay::ScreenTouch()
{
    prefs().setInt(keys::control, 1);
    ControlScheme::set(ControlScheme::TouchScreen);
}

// ---- weather --------------------------------------------------------------------

void GamePlay::Rain_Function()
{
    // A missing object or an index outside a list ends the change silently.
    failureEndsStepSilently([&] {
        rainSteps();
    });
}

void GamePlay::rainSteps()
{
    if (highEnd()) withAds([](AdsManager& a) { a.showInterstitial(); });
    Rainweather = true;
    renderSettings().setSkybox(Skyboxes[1]);
    const int view = rig().currentView;
    if ((view == ChaseView || view == WheelView) && highEnd()) rainDrops().setEnabled(true);
    Directional_Light->setEnabled(false);
    Directional_Light->shadows = LightShadows::None;
    show(BusRain[CrossSceneState::_index]);
    renderSettings().setAmbientSkyColor(Color{1, 1, 1, 1});
    renderSettings().setFogDensity(0.0003);
    renderSettings().setFog(true);
    renderSettings().setFogColor(Color{0.69, 0.69, 0.69, 1});
    time().setTimeScale(0.6);
    invoke("Returntonormaltime", 0.1);
}

void GamePlay::Day_Function()
{
    // A missing object or an index outside a list ends the change silently.
    failureEndsStepSilently([&] {
        daySteps();
    });
}

void GamePlay::daySteps()
{
    Rainweather = false;
    renderSettings().setSkybox(Skyboxes[0]);
    if (highEnd()) withAds([](AdsManager& a) { a.showInterstitial(); });
    Directional_Light->setEnabled(true);
    Directional_Light->intensity = 1;
    renderSettings().setFogDensity(0.00095);
    renderSettings().setFog(true);
    renderSettings().setFogColor(Color{0.75, 0.8, 0.75, 1});
    hide(BusRain[CrossSceneState::_index]);
    renderSettings().setAmbientSkyColor(Color{1, 1, 1, 1});
    renderSettings().setAmbientIntensity(1);
    time().setTimeScale(0.6);
    invoke("Returntonormaltime", 0.1);
    rainDrops().setEnabled(false);
}

void GamePlay::Returntonormaltime()
{
    time().setTimeScale(1);
}

// ---- camera ---------------------------------------------------------------------

void GamePlay::ChangeCamera()
{
    // A missing object or an index outside a list ends the change silently.
    failureEndsStepSilently([&] {
        cameraSteps();
    });
}

void GamePlay::cameraSteps()
{
    const int index = CrossSceneState::_index;
    if (VehicleRegistry* r = VehicleRegistry::find(world()))
        if (DriveCamera* c = r->activeCamera()) c->nextView();

    // Each test runs on its own, so a later one overrides an earlier one.
    if (rig().wheelViewEnabled) {
        drivingCamera(Camera_Rig).nearClipPlane = 1;
        show(BusDriver[index]);
        hide(BusMirrors[index]);
        if (Rainweather) rainDrops().setEnabled(true);
    }
    if (rig().currentView == ChaseView) {
        show(BusDriver[index]);
        drivingCamera(Camera_Rig).nearClipPlane = 3;
        hide(BusMirrors[index]);
        if (Rainweather) rainDrops().setEnabled(true);
    }
    if (rig().currentView == DriverView) {
        hide(BusDriver[index]);
        drivingCamera(Camera_Rig).nearClipPlane = 0.3;
        show(BusMirrors[index]);
        if (Rainweather) rainDrops().setEnabled(false);
    }
}

// ---- level intros -----------------------------------------------------------------

void GamePlay::openDoors()
{
    BusDoors[CrossSceneState::_index]->setTrigger("Open");
    BusDoorSound->play();
}

void GamePlay::closeDoors()
{
    BusDoorSound->play();
    BusDoors[CrossSceneState::_index]->setTrigger("Close");
    BusDoors[CrossSceneState::_index]->resetTrigger("Open");
}

void GamePlay::handOver(long long timeline)
{
    show(StartEngine);
    show(Camera_Rig);
    hide(TimeLine[timeline]);
    BusAudioListener[CrossSceneState::_index]->setEnabled(true);
}

Routine GamePlay::Level01()
{
    show(TimeLine[0]);
    co_await wait(24);
    show(Black_P);
    co_await wait(2);
    hide(Black_P);
    handOver(0);
    show(Parking[0]);
    show(Traffic[3]);
}

Routine GamePlay::Level02()
{
    const int index = CrossSceneState::_index;
    show(TimeLine[2]);
    show(Peoples[34]);
    co_await wait(10);

    show(Black_P);
    for (auto& walker : PickPersonsL2) walker->path = BusWaypoints[index];
    co_await wait(2);

    show(BusRoofPickTimeline[index]);
    co_await wait(1);

    hide(Black_P);
    for (int i = 1; i <= 6; ++i) hide(Bus_Sitting2[i]);
    co_await wait(2);

    BusDoors[index]->setTrigger("Open");
    BusDoorSound->play();
    co_await wait(2.5);

    walkInChildren(Peoples[15], "Good_Boy");
    walkInChildren(Peoples[16], "Cheap_Officer");
    walkInChildren(Peoples[17], "Gooda_Baba");
    walkInChildren(Peoples[18], "Girl_14_Walk");
    walkInChildren(Peoples[19], "Girl_13_Walk");
    walkInChildren(Peoples[20], "Man_13_Walk");
    co_await wait(17.5);

    closeDoors();
    hide(Traffic[0]);
    show(Traffic[1]);
    show(Black_P);
    co_await wait(2);

    show(Traffic[3]);
    show(Traffic[4]);
    hide(Black_P);
    hide(BusRoofPickTimeline[index]);
    show(BusRoofGirls[index]);
    BusDoors[index]->resetTrigger("Close");
    handOver(2);
    show(Arrows[1]);
    show(Level_CheckPoints[1]);
    co_await wait(3);

    show(Instructions[0]);
}

Routine GamePlay::Level03()
{
    const int index = CrossSceneState::_index;
    show(Traffic[3]);
    show(Traffic[4]);
    show(TimeLine[4]);
    co_await wait(4);

    show(Black_P);
    co_await wait(2);

    hide(Black_P);
    show(Peoples[34]);
    co_await wait(3);

    show(Black_P);
    for (auto& walker : PickPersonsL3) walker->path = BusWaypoints[index];
    co_await wait(2);

    hide(Black_P);
    openDoors();
    co_await wait(2);

    walkInChildren(Peoples_L3[0], "Smart_Girl_L3");
    walkInChildren(Peoples_L3[1], "Pencil_lady_L3");
    walkInChildren(Peoples_L3[2], "T-Pose_L3");
    walkInChildren(Peoples_L3[3], "Brown_Eyes_Girl_L3");
    walkInChildren(Peoples_L3[4], "Cute_lady_L3");
    walkInChildren(Peoples_L3[5], "Cheap_Officer_L3");
    walkInChildren(Peoples_L3[6], "Gooda_Baba_L3");
    walkInChildren(Peoples_L3[7], "Girl_14_L3");
    co_await wait(13);

    closeDoors();
    co_await wait(2);

    BusDoors[index]->resetTrigger("Close");
    show(Black_P);
    co_await wait(2);

    hide(Black_P);
    handOver(4);
    show(Arrows[3]);
    show(Level_CheckPoints[2]);
    show(Peoples[34]);
}

namespace {

// Walk X with B, the animator and the follower on X itself.
void walkSelf(ObjRef person, const char* boolName)
{
    componentOf<Animator>(person, "Animator").setBool(boolName, true);
    componentOf<PathFollower>(person, "PathFollower").setEnabled(true);
}

}  // namespace

Routine GamePlay::Level04()
{
    const int index = CrossSceneState::_index;
    show(TimeLine[6]);
    show(Peoples[34]);
    co_await wait(3);

    show(Black_P);
    co_await wait(2);

    hide(Black_P);
    co_await wait(4);

    show(Black_P);
    co_await wait(2);

    hide(Black_P);
    openDoors();
    for (auto& walker : PickPersonsL4) walker->path = BusWaypoints[index];
    co_await wait(2);

    walkSelf(Peoples_L4[9], "Man_11");
    walkSelf(Peoples_L4[10], "Girl_13");
    walkSelf(Peoples_L4[11], "T-Pose");
    walkSelf(Peoples_L4[12], "Brown_Eyes_Gir");
    walkSelf(Peoples_L4[13], "Pencil_lady");
    walkSelf(Peoples_L4[14], "Smart_Girl");
    walkSelf(Peoples_L4[15], "Man_12");
    walkSelf(Peoples_L4[16], "Girl_14");
    co_await wait(10);

    show(Traffic[3]);
    closeDoors();
    co_await wait(3);

    BusDoors[index]->resetTrigger("Close");
    show(Black_P);
    co_await wait(2);

    hide(Black_P);
    hide(Traffic[0]);
    show(Traffic[1]);
    handOver(6);
    show(Arrows[4]);
    show(Level_CheckPoints[3]);
    show(Parking[7]);
}

Routine GamePlay::Level05()
{
    const int index = CrossSceneState::_index;
    show(Traffic[3]);
    Directional_Light->setEnabled(false);
    show(TimeLine[8]);
    co_await wait(2);

    show(Black_P);
    co_await wait(2);

    hide(Black_P);
    co_await wait(4);

    show(Black_P);
    for (auto& walker : PickPersonsL5) walker->path = BusWaypoints[index];
    co_await wait(2);

    hide(Black_P);
    show(Traffic[0]);
    hide(Traffic[1]);
    openDoors();
    co_await wait(2);

    // A failing passenger ends the loop; the intro goes on with its wait.
    failureEndsStepSilently([&] {
        for (auto& passenger : Peoples_L5) {
            passenger->setBool("Animator_L5", true);
            componentOf<PathFollower>(passenger.object(), "PathFollower").setEnabled(true);
        }
    });
    co_await wait(11);

    closeDoors();
    co_await wait(3);

    BusDoors[index]->resetTrigger("Close");
    show(Black_P);
    co_await wait(2);

    hide(Black_P);
    hide(Traffic[0]);
    show(Traffic[1]);
    handOver(8);
    show(Arrows[5]);
    show(Level_CheckPoints[4]);
    show(Parking[8]);
}

}  // namespace bw
