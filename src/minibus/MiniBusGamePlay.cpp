// The mini-bus level controller: set-up, the driving state the intros and
// the skip button reach, weather, pause and resume, the scene transitions,
// engine, control and camera buttons, and the door and cut-scene terms the
// intros (MiniBusIntros.cpp) and the stops (MiniBusStops.cpp) share.
#include "minibus/MiniBusGamePlay.h"

#include "core/Ads.h"
#include "core/CrossSceneState.h"
#include "core/SaveKeys.h"
#include "core/SceneAccess.h"
#include "core/SceneNames.h"
#include "core/SceneTerms.h"
#include "platform/paths/PathFollower.h"
#include "platform/runtime/FailureEndsStep.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/services/Audio.h"
#include "platform/services/Camera.h"
#include "platform/services/Device.h"
#include "platform/services/Quality.h"
#include "platform/services/RenderSettings.h"
#include "platform/vehicle/ControlScheme.h"
#include "platform/vehicle/DriveCamera.h"
#include "platform/vehicle/RainDropEffect.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRegistry.h"

namespace bw {

namespace {

// Devices at or below this size are low-end.
constexpr int kLowEndMB = Device::kLowEndMB;
// Up to this size a device gets the middle tier of the set-up.
constexpr int kMiddleTierMB = 3072;

// Throws with the rig's path instead of returning null, so callers can use the camera without a
// test of their own.
Camera& drivingCamera(ObjRef rig)
{
    Camera* c = rig->getComponentInChildren<Camera>(true);
    if (c == nullptr) throw MissingReference("'" + rig->path() + "' has no Camera");
    return *c;
}

// Follows the same rule as drivingCamera: a missing component is reported by exception, which
// ChangeCamera contains.
RainDropEffect& rainDrops(ObjRef rig)
{
    RainDropEffect* r = rig->getComponentInChildren<RainDropEffect>(true);
    if (r == nullptr) throw MissingReference("'" + rig->path() + "' has no RainDropEffect");
    return *r;
}

// The registry's active vehicle, or none (no registry, or no vehicle active).
VehicleController* activeVehicle(World& world)
{
    // Both kinds of absence end in a null pointer, so callers need one test before they touch the
    // vehicle.
    VehicleRegistry* r = VehicleRegistry::find(world);
    return r != nullptr ? r->activeVehicle() : nullptr;
}

// Ambient intensity -1: the engine takes no negative light, and a level
// drawn black would leave the player driving blind, so the ambient light
// stays as it is.
void ambientIntensityMinusOne() {}

}  // namespace

void MiniBusGamePlay::bind(Binder<MiniBusGamePlay>& b)
{
    using G = MiniBusGamePlay;
    // Gate is the one reference in this group that is not marked required.
    b.field("Camera_Rig", &G::Camera_Rig).required()
        .field("Controlls", &G::Controlls).required()
        .field("MiniPlayer", &G::MiniPlayer).required()
        .field("StartEngine", &G::StartEngine).required()
        .field("StartEngine2", &G::StartEngine2).required()
        .field("Loading", &G::Loading).required()
        .field("PausePanel", &G::PausePanel).required()
        .field("CompletePanel", &G::CompletePanel).required()
        .field("BPanel", &G::BPanel).required()
        .field("Gate", &G::Gate)
        .field("Rain", &G::Rain).required();
    // Lists, up to the highest index the intros and stop sequences use.
    b.field("Levels", &G::Levels).minCount(5)
        .field("PlayerPosition", &G::PlayerPosition).minCount(5)
        .field("TimeLine", &G::TimeLine).minCount(15)
        .field("LevelPosition", &G::LevelPosition).minCount(11)
        .field("Animations", &G::Animations).minCount(1)
        .field("Arrows", &G::Arrows).minCount(6)
        .field("Parkings", &G::Parkings).minCount(10)
        .field("ChackPoints", &G::ChackPoints).minCount(6)
        .field("Animals", &G::Animals).minCount(5)
        .field("GameButtons", &G::GameButtons).minCount(3)
        .field("Instructions", &G::Instructions).minCount(5)
        .field("Traffic", &G::Traffic)
        .field("OtherPeoples", &G::OtherPeoples).minCount(38)
        .field("AciveSounds", &G::AciveSounds).minCount(3)
        .field("OtherObjects", &G::OtherObjects).minCount(6)
        .field("MiniBus_Sit_L1", &G::MiniBus_Sit_L1).minCount(6)
        .field("MiniBus_Sit_L2", &G::MiniBus_Sit_L2).minCount(9)
        .field("MiniBus_Sit_L3", &G::MiniBus_Sit_L3)
        .field("MiniBus_Sit_L4", &G::MiniBus_Sit_L4)
        .field("MiniBus_Sit_L5", &G::MiniBus_Sit_L5)
        .field("MiniBus_P_Stand_L1", &G::MiniBus_P_Stand_L1)
        .field("MiniBus_P_Stand_L2", &G::MiniBus_P_Stand_L2)
        .field("MiniBus_P_Stand_L3", &G::MiniBus_P_Stand_L3)
        .field("MiniBus_P_Stand_L4", &G::MiniBus_P_Stand_L4)
        .field("MiniBus_P_Stand_L5", &G::MiniBus_P_Stand_L5)
        .field("MiniBus_P_L1", &G::MiniBus_P_L1)
        .field("MiniBus_P2_L1", &G::MiniBus_P2_L1)
        .field("MiniBus_P_L2", &G::MiniBus_P_L2)
        .field("MiniBus_P2_L2", &G::MiniBus_P2_L2)
        .field("MiniBus_Plane_L3", &G::MiniBus_Plane_L3)
        .field("MiniBus_P_L3", &G::MiniBus_P_L3)
        .field("MiniBus_P_L4", &G::MiniBus_P_L4)
        .field("MiniBus_P_L5", &G::MiniBus_P_L5)
        .field("GamePlay_Sounds", &G::GamePlay_Sounds).minCount(10);
    b.field("ENV", &G::ENV).required()
        .field("DirectionLight", &G::DirectionLight).required()
        .field("Skybox_MaterialsRain", &G::Skybox_MaterialsRain).required()
        .field("Skybox_MaterialsEvening", &G::Skybox_MaterialsEvening).required()
        .field("Skybox_MaterialDay", &G::Skybox_MaterialDay).required();
    b.op("SkipBtn", &G::SkipBtn)
        .op("Rain_Function", &G::Rain_Function)
        .op("Evening_Function", &G::Evening_Function)
        .op("Day_Function", &G::Day_Function)
        .op("GamePause", &G::GamePause)
        .op("Game_Resume", &G::Game_Resume)
        .op("Restart", &G::Restart)
        .op("Home_MainMenu_btn", &G::Home_MainMenu_btn)
        .op("Next_Level", &G::Next_Level)
        .op("SteeringControl", &G::SteeringControl)
        .op("ScreenTouch", &G::ScreenTouch)
        .op("Engine_OFF", &G::Engine_OFF)
        .op("Engine_Start", &G::Engine_Start)
        .op("ChangeCamera", &G::ChangeCamera);
}

// Picks the seat list through a table of member pointers: level 0 gives MiniBus_Sit_L1 and level 4
// gives MiniBus_Sit_L5. The result is a reference to the member itself, so changes made through it
// reach this object's list.
ObjList& MiniBusGamePlay::seats(int level)
{
    static constexpr ObjList MiniBusGamePlay::*kSeats[] = {
        &MiniBusGamePlay::MiniBus_Sit_L1, &MiniBusGamePlay::MiniBus_Sit_L2, &MiniBusGamePlay::MiniBus_Sit_L3,
        &MiniBusGamePlay::MiniBus_Sit_L4, &MiniBusGamePlay::MiniBus_Sit_L5};
    // A plain array does no checking of its own, so a bad level has to be stopped before the
    // lookup.
    if (level < 0 || level >= static_cast<int>(std::size(kSeats)))
        throw IndexOutOfRange("no seats for level " + std::to_string(level));
    return this->*kSeats[level];
}

// ---- shared terms -------------------------------------------------------------

void MiniBusGamePlay::openDoors() const
{
    Animations[0]->setBool("Door_Open", true);
    GamePlay_Sounds[0]->play();
}

void MiniBusGamePlay::closeDoors() const
{
    Animations[0]->setBool("Door_Open", false);
    Animations[0]->setBool("Door_Close", true);
    GamePlay_Sounds[0]->play();
}

void MiniBusGamePlay::shutDoors() const
{
    Animations[0]->setBool("Door_Close", false);
    Animations[0]->setBool("Close", true);
}

// Pairs with cutSceneOff, which must be given the same index; until then the camera rig stays
// hidden.
void MiniBusGamePlay::cutSceneOn(int timeline) const
{
    hide(Camera_Rig);
    show(TimeLine[timeline]);
}

void MiniBusGamePlay::cutSceneOff(int timeline) const
{
    show(Camera_Rig);
    hide(TimeLine[timeline]);
}

Routine MiniBusGamePlay::doorsAndWalk(const Walkers& walkers, std::string_view boolName, double seconds)
{
    openDoors();
    co_await wait(2);
    walk(walkers, boolName);
    co_await wait(seconds);
}

// ---- set-up -------------------------------------------------------------------

void MiniBusGamePlay::onCreate()
{
    show(ENV);
}

void MiniBusGamePlay::onStart()
{
    const int level = CrossSceneState::LevelNo;
    audio().setVolume(1);

    const int memory = device().memoryMB();
    if (memory <= kLowEndMB) {
        application().setTargetFrameRate(60);
        drivingCamera(Camera_Rig).farClipPlane = 130;
        DirectionLight->intensity = 0.8;
        quality().setQualityLevel(0, true);
    } else if (memory <= kMiddleTierMB) {
        application().setTargetFrameRate(90);
        drivingCamera(Camera_Rig).farClipPlane = 150;
        quality().setQualityLevel(0, true);
    }

    withAds([](AdsManager& a) {
        a.hideTopBanner();
        a.showBannerTopRight();
        a.hideTopLeftBanner();
        a.hideBottomLeftBanner();
    });

    show(Levels[level]);
    pose(MiniPlayer, PlayerPosition[level]);
    static constexpr Routine (MiniBusGamePlay::*kIntros[])() = {
        &MiniBusGamePlay::Level01, &MiniBusGamePlay::Level02, &MiniBusGamePlay::Level03,
        &MiniBusGamePlay::Level04, &MiniBusGamePlay::Level05};
    static constexpr const char* kIntroNames[] = {"Level01", "Level02", "Level03", "Level04", "Level05"};
    if (level >= 0 && level < 5) startRoutine(kIntroNames[level], (this->*kIntros[level])());
}

// ---- driving state ------------------------------------------------------------

void MiniBusGamePlay::SkipBtn()
{
    if (device().memoryMB() > kLowEndMB) withAds([](AdsManager& a) { a.showInterstitial(); });
    stopAllRoutines();
    drivingState(CrossSceneState::LevelNo, DrivingFrom::Skip);
    // The skip ends every level with the door shut, which the intros of levels 2 to 4 never touch.
    shutDoors();
}

// What the intro's last step leaves; the skip reaches it from wherever the
// intro stood, so it also makes what the intro's earlier steps would have.
void MiniBusGamePlay::drivingState(int level, DrivingFrom from)
{
    const bool skipped = from == DrivingFrom::Skip;
    switch (level) {
    case 0:
        if (!skipped) hide(OtherPeoples[5]);  // the skip leaves it as it is
        hide(TimeLine[0]);
        show(Camera_Rig);
        show(StartEngine);
        show(Parkings[0]);
        hide(OtherPeoples[4]);
        show(OtherPeoples[8]);
        if (skipped) {  // the boarding's outcome at once: its people gone, five passengers seated
            hide(OtherPeoples, {10, 3, 9});
            show(OtherPeoples[2]);
            showRange(MiniBus_Sit_L1, 1, 5);
            hideRange(OtherPeoples, 26, 30);
        }
        hide(Animals[0]);
        show(Animals[1]);
        show(TimeLine[3]);
        show(Arrows[0]);
        show(ChackPoints[0]);
        hide(GameButtons[2]);
        break;
    case 1:
        show(Instructions[0]);
        hide(TimeLine[2]);
        if (skipped) {  // also [2], which the intro leaves shown; the boarding's outcome at once, eight seated
            hide(OtherPeoples[2]);
            hideRange(OtherPeoples, 31, 37);
            hide(OtherObjects, {4, 5});
            showRange(MiniBus_Sit_L2, 1, 8);
        }
        show(Camera_Rig);
        show(Parkings[2]);
        show(Arrows[1]);
        show(ChackPoints[1]);
        hide(GameButtons[2]);
        break;
    case 2:
        hide(OtherPeoples[11]);
        hide(TimeLine[6]);
        show(Camera_Rig);
        show(Instructions[1]);
        show(Parkings[4]);
        show(Arrows[2]);
        hide(GameButtons[0]);
        show(GameButtons[1]);
        show(OtherPeoples[12]);
        show(ChackPoints[2]);
        hide(GameButtons[2]);
        break;
    case 3:
        if (skipped) hide(TimeLine[8]);  // the intro hid it earlier
        hide(TimeLine, {12, 13});
        show(Camera_Rig);
        show(Instructions[4]);
        show(Parkings[6]);
        show(Arrows[4]);
        hide(OtherPeoples, {22, 23});
        hide(OtherObjects[2]);
        show(ChackPoints[4]);
        show(OtherPeoples[2]);
        if (skipped) hide(OtherPeoples[24]);  // the intro hid it earlier
        hide(GameButtons[2]);
        break;
    case 4:
        hide(TimeLine[9]);
        show(Camera_Rig);
        show(Instructions[3]);
        show(Parkings[8]);
        show(Arrows[5]);
        show(OtherPeoples[3]);
        show(ChackPoints[5]);
        hide(GameButtons[2]);
        break;
    default:
        break;
    }
}

// ---- weather ------------------------------------------------------------------

void MiniBusGamePlay::Rain_Function()
{
    withAds([](AdsManager& a) { a.showInterstitial(); });
    renderSettings().setSkybox(Skybox_MaterialsRain);
    // Rain takes the directional light out entirely, whereas evening keeps 0.2 and day has 1. Fog
    // and ambient colour are not set here, so they stay as the previous weather left them.
    DirectionLight->intensity = 0;
    ambientIntensityMinusOne();
    DirectionLight->shadows = LightShadows::None;
    show(Rain);
}

void MiniBusGamePlay::Evening_Function()
{
    withAds([](AdsManager& a) { a.showInterstitial(); });
    renderSettings().setFog(true);
    // Colour channels run from 0 to 1, so byte values are divided by 255: 29 becomes about 0.114,
    // a dark grey.
    renderSettings().setFogColor(Color{29 / 255.0, 29 / 255.0, 29 / 255.0, 1});
    renderSettings().setAmbientSkyColor(Color{0.5, 0.5, 0.5, 1});
    renderSettings().setSkybox(Skybox_MaterialsEvening);
    ambientIntensityMinusOne();
    DirectionLight->intensity = 0.2;
    DirectionLight->shadows = LightShadows::None;
    // Needed when evening follows rain, as Rain_Function leaves the rain object active.
    hide(Rain);
}

void MiniBusGamePlay::Day_Function()
{
    withAds([](AdsManager& a) { a.showInterstitial(); });
    hide(Rain);
    renderSettings().setFog(true);
    renderSettings().setSkybox(Skybox_MaterialDay);
    DirectionLight->intensity = 1;
    // As fractions this is about 0.651, 0.914 and 0.788, a pale green.
    renderSettings().setFogColor(Color{166 / 255.0, 233 / 255.0, 201 / 255.0, 1});
    renderSettings().setAmbientSkyColor(Color{1, 1, 1, 1});
    // Day is the one weather that sets the ambient intensity to a definite value.
    renderSettings().setAmbientIntensity(1);
}

// ---- pause and resume ---------------------------------------------------------

void MiniBusGamePlay::GamePause()
{
    show(PausePanel);
    audio().setVolume(0);
    // The cover lies over the pause for four seconds, until Game_Pause takes it away.
    show(Loading);
    // endPendingPause stops the routine by this name, so the two strings must match.
    startRoutine("Game_Pause", Game_Pause());
}

Routine MiniBusGamePlay::Game_Pause()
{
    // The game runs on under the panel: the time scale is left alone.
    co_await wait(4);
    hide(Loading);
    withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(0.1);
    showPanelBanners(/*topRightToo=*/true);
}

// A pause still counting down must not bring its ads after the player has
// left the pause panel or the level: the resume and the transitions end it.
void MiniBusGamePlay::endPendingPause()
{
    if (!isRoutineRunning("Game_Pause")) return;
    stopRoutine("Game_Pause");
    // Its first step would have taken the loading cover down.
    hide(Loading);
}

void MiniBusGamePlay::Game_Resume()
{
    endPendingPause();
    // Returns to the banner layout of normal driving that onStart sets up, with the top right
    // banner alone, after the three shown by the pause.
    withAds([](AdsManager& a) {
        a.showBannerTopRight();
        a.hideBottomLeftBanner();
        a.hideTopLeftBanner();
    });
    hide(PausePanel);
    time().setTimeScale(1);
    audio().setVolume(1);
    // With no active vehicle this step is skipped and the rest of the resume still holds.
    if (VehicleController* v = activeVehicle(world())) v->setDrag(0);
}

// ---- scene transitions --------------------------------------------------------

void MiniBusGamePlay::Restart()
{
    endPendingPause();
    withAds([](AdsManager& a) { a.hideTopLeftBanner(); });
    time().setTimeScale(1);
    startRoutine("Restart_Loading", Restart_Loading());
}

Routine MiniBusGamePlay::Restart_Loading()
{
    show(Loading);
    co_await bannersThenInterstitial({.topRightBanner = true, .thenWait = 3});
    audio().setVolume(1);
    SceneManager::of(world()).loadScene(scenes::MiniBusGamePlay);
}

void MiniBusGamePlay::Home_MainMenu_btn()
{
    endPendingPause();
    time().setTimeScale(1);
    show(Loading);
    startRoutine("Loading_Home", Loading_Home());
}

Routine MiniBusGamePlay::Loading_Home()
{
    co_await bannersThenInterstitial({.topRightBanner = true, .thenWait = 3});
    audio().setVolume(1);
    SceneManager::of(world()).loadScene(scenes::MainMenu);
}

void MiniBusGamePlay::Next_Level()
{
    endPendingPause();
    // The level's end may have frozen the game; the loading waits in game time.
    time().setTimeScale(1);
    CrossSceneState::LevelNo += 1;
    show(Loading);
    // Past the fifth level the mode is finished: back to the menu's main panel.
    if (CrossSceneState::LevelNo <= 4)
        startRoutine("NextLevel_Loading", NextLevel_Loading());
    else
        startRoutine("MainMenu_Loading", MainMenu_Loading());
}

Routine MiniBusGamePlay::NextLevel_Loading()
{
    co_await bannersThenInterstitial({.topRightBanner = true, .thenWait = 3});
    SceneManager::of(world()).loadScene(scenes::MiniBusGamePlay);
}

Routine MiniBusGamePlay::MainMenu_Loading()
{
    // Saved before the wait, so the value is in place by the time the menu scene loads.
    prefs().setInt(keys::main, 0);
    co_await wait(4);
    SceneManager::of(world()).loadScene(scenes::MainMenu);
}

// ---- engine, controls, camera --------------------------------------------------

void MiniBusGamePlay::Engine_OFF()
{
    // Sound 4 is the one EngineStart finishes with, so switching the engine off silences what
    // starting it left playing.
    GamePlay_Sounds[4]->pause();
    GamePlay_Sounds[6]->pause();
    hide(Controlls);
    show(StartEngine2);
    if (VehicleController* v = activeVehicle(world())) v->stopEngine();
}

void MiniBusGamePlay::Engine_Start()
{
    // The vehicle's engine starts at once, while the controls and sounds follow in the routine.
    if (VehicleController* v = activeVehicle(world())) v->startEngine();
    startRoutine("EngineStart", EngineStart());
}

// The controls appear together with sound 3 after 1.5 seconds, and sound 4 follows at 3 seconds.
Routine MiniBusGamePlay::EngineStart()
{
    co_await wait(1.5);
    show(Controlls);
    GamePlay_Sounds[3]->play();
    co_await wait(1.5);
    GamePlay_Sounds[4]->play();
}

void MiniBusGamePlay::SteeringControl()
{
    // The choice is both saved and applied, so it takes effect in the running level as well. Saved
    // 0 means the steering wheel and 1 the touch screen.
    prefs().setInt(keys::control, 0);
    ControlScheme::set(ControlScheme::SteeringWheel);
}

void MiniBusGamePlay::ScreenTouch()
{
    prefs().setInt(keys::control, 1);
    ControlScheme::set(ControlScheme::TouchScreen);
}

void MiniBusGamePlay::ChangeCamera()
{
    // cameraSteps throws when the rig lacks a camera or a rain drop effect; this wrapper keeps
    // such a failure within the button press.
    failureEndsStepSilently([&] { cameraSteps(); });
}

void MiniBusGamePlay::cameraSteps()
{
    DriveCamera& rig = componentOf<DriveCamera>(Camera_Rig, "DriveCamera");
    // Has to come first, since the tests below read the view the rig has just moved to.
    rig.nextView();
    // Each test runs on its own, so the chase and driver views override the wheel view.
    if (rig.wheelViewEnabled) {
        // Anything nearer than the near plane is not drawn, so the wheel view needs 0.3 where the
        // chase and driver views use 3.
        drivingCamera(Camera_Rig).nearClipPlane = 0.3;
        hide(OtherPeoples[2]);
        show(OtherObjects[3]);
    }
    // Both views get the same settings. In a view that is neither of them the loop changes
    // nothing, and the near plane and the two objects stay as they were.
    for (const int view : {ChaseView, DriverView}) {
        if (rig.currentView != view) continue;
        show(OtherPeoples[2]);
        hide(OtherObjects[3]);
        rainDrops(Camera_Rig).setEnabled(true);
        drivingCamera(Camera_Rig).nearClipPlane = 3;
    }
}

}  // namespace bw
