// The city-bus level controller: scene set-up, pause and resume, the scene
// transitions with their loading routines, the engine and control buttons,
// weather and camera changes, and the terms the stop sequences share. The
// level intros are in GamePlayIntros.cpp.
#include "city/GamePlay.h"

#include "core/Ads.h"
#include "core/SaveKeys.h"
#include "core/SceneAccess.h"
#include "core/SceneNames.h"
#include "core/SceneTerms.h"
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

// Devices above the low-end line get interstitials at level changes and in the weather buttons.
bool highEnd(const Device& device)
{
    // The reverse of the device's low-end flag. The same test also keeps rainSteps from switching
    // on the raindrop effect on low-end devices.
    return !device.lowEnd();
}

}  // namespace

// Connects the members with the names used for them outside the C++ code, so the strings have to
// stay as they are even if a member is renamed. A minCount is a length and not an index: 3 covers
// the buses 0 to 2. Raise it when code starts using a higher index.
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
    // The required objects are used in the handlers without a null test. Bus_Material1 is not
    // marked so; setUp uses it only on levels 0 and 3.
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
    // These flags can already be on when setUp runs. It only ever turns Player1 and Player2 on, so
    // a value bound as true stays true whatever bus is driven.
    b.field("Player1", &GamePlay::Player1)
        .field("Player2", &GamePlay::Player2)
        .field("Rainweather", &GamePlay::Rainweather);
    // The handlers that can be called by name. Returntonormaltime is among them because the
    // weather steps schedule it through invoke with that same string.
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
    // Looked up anew at each call, so it follows Camera_Rig. Take the reference once when setting
    // several values, as setUp does.
    return componentOf<DriveCamera>(Camera_Rig, "DriveCamera");
}

RainDropEffect& GamePlay::rainDrops() const
{
    // On the rig's child camera, which may be hidden with the rig during a cut-scene.
    RainDropEffect* r = Camera_Rig->getComponentInChildren<RainDropEffect>(true);
    // Throws instead of returning null, so callers need no test. In the weather and camera
    // handlers the exception ends the remaining steps silently.
    if (r == nullptr) throw MissingReference("'" + Camera_Rig->path() + "' has no RainDropEffect");
    return *r;
}

GameObject& GamePlay::bus() const
{
    // The index is not checked here; it must name one of the garage buses, 0 to 2.
    return *Bus_Player[CrossSceneState::_index];
}

void GamePlay::stopBusEngine() const
{
    // Goes to the driven bus through the list and not through the registry, so it also works while
    // no vehicle is registered as active. Unlike Engine_OFF it leaves the drag, the sounds and the
    // controls alone.
    componentOf<VehicleController>(Bus_Player[CrossSceneState::_index], "VehicleController").stopEngine();
}

namespace {

Camera& drivingCamera(ObjRef rig)
{
    // The argument true includes inactive children, so the camera is found even while the rig is
    // hidden.
    Camera* c = rig->getComponentInChildren<Camera>(true);
    if (c == nullptr) throw MissingReference("'" + rig->path() + "' has no Camera");
    return *c;
}

// The registry's active vehicle, or none (no registry, or no bus driving).
VehicleController* activeVehicle(World& world)
{
    // Callers must test the result: both a missing registry and a registry without an active
    // vehicle give null.
    VehicleRegistry* r = VehicleRegistry::find(world);
    return r != nullptr ? r->activeVehicle() : nullptr;
}

}  // namespace

// ---- scene set-up -------------------------------------------------------------

void GamePlay::onCreate()
{
    // Done apart from setUp, so a failure in the set-up steps does not keep the environment
    // hidden.
    show(ENV);
}

void GamePlay::onStart()
{
    // A missing object or an index outside a list ends the set-up silently.
    failureEndsStepSilently([&] {
        // Nothing is rolled back on a failure: the steps before it stay in effect and the ones
        // after it are skipped, so the order of the steps in setUp matters.
        setUp();
    });
}

void GamePlay::setUp()
{
    // Both numbers outlive the scene. The first picks the bus, 0 to 2, and the second the level, 0
    // to 4, counted from zero, so level 0 runs Level01.
    const int index = CrossSceneState::_index;
    const int level = CrossSceneState::LevelNo;

    // Bus 2 sets neither flag, so the camera rig then keeps the distances it came with, unless a
    // flag was already on.
    if (index == 1) Player2 = true;
    if (index == 0) Player1 = true;

    // GamePause sets the volume to 0, and the loading routines for the next level do not raise it
    // again, so it has to be restored here.
    audio().setVolume(1);
    show(Bus_Player[index]);
    // The camera follows the controller of the chosen bus, so this has to name the same list entry
    // that was just shown.
    rig().target = CompRef<VehicleController>(&componentOf<VehicleController>(Bus_Player[index], "VehicleController"));

    withAds([](AdsManager& a) { a.hideTopLeftBanner(); });
    withAds([](AdsManager& a) { a.hideBottomLeftBanner(); });
    withAds([](AdsManager& a) { a.showBannerTopRight(); });

    // A level number past the end of the list fails here, before the bus is placed and before an
    // intro starts.
    show(Levels[level]);

    // The flags are tested and not the index. Should both be on, the second block overrides the
    // distance, height and pitch, while the minimum field of view of 40 from this block remains.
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

    // At most one of the five level tests can match. Each places the bus at its own start before
    // starting the intro, so the intro finds the bus in position.
    if (level == 0) {
        // The body material is replaced on levels 0 and 3 only; the other levels keep the one
        // already on the bus.
        Bus_body->material = Bus_Material1;
        pose(bus(), Player_Position[0]);
        startRoutine("Level01", Level01());
    }
    if (level == 1) {
        pose(bus(), Player_Position[1]);
        startRoutine("Level02", Level02());
    }
    if (level == 2) {
        pose(bus(), Player_Position[2]);
        startRoutine("Level03", Level03());
    }
    if (level == 3) {
        Bus_body->material = Bus_Material1;
        pose(bus(), Player_Position[3]);
        startRoutine("Level04", Level04());
    }
    // The fifth level starts in rain. Only the flag, the sky and the buttons are set here; the
    // rain on the bus and the raindrops on the camera wait for EngineStart, which tests for the
    // same level. The buttons then offer the change to day.
    if (level == 4) {
        Rainweather = true;
        renderSettings().setSkybox(Skyboxes[1]);
        show(DayButton);
        hide(DayImage);
        hide(RainButton);
        show(RainImage);
        pose(bus(), Player_Position[4]);
        startRoutine("Level05", Level05());
    }
}

// ---- pause and resume ---------------------------------------------------------

void GamePlay::GamePause()
{
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
    // Time runs on for about four seconds under the loading cover, so the higher drag slows the
    // bus meanwhile. Game_Resume sets it back to 0.
    if (VehicleController* v = activeVehicle(world())) v->setDrag(7);
    show(Pause_Panel);
    audio().setVolume(0);
    show(Loading);
    // The name matters: endPendingPause finds and stops the routine by this string.
    startRoutine("Game_Pause", Game_Pause());
}

Routine GamePlay::Game_Pause()
{
    // The game runs on under the loading cover and freezes only at the end.
    co_await wait(4);
    hide(Loading);
    withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(0.1);
    showPanelBanners(/*topRightToo=*/false);
    // Freezing has to come last, because the waits run in game time and would not end at scale 0.
    // For the same reason whatever leaves the pause sets the scale back to 1 before it starts a
    // routine that waits.
    time().setTimeScale(0);
}

// A pause still counting down must not freeze the game after the player has
// left the pause panel: the resume and the three transitions end it, and
// take down the loading cover that its first step would have hidden.
void GamePlay::endPendingPause()
{
    // With no pause pending, the loading cover is left untouched. Once the game is frozen the
    // routine has finished and has already hidden the cover.
    if (!isRoutineRunning("Game_Pause")) return;
    stopRoutine("Game_Pause");
    hide(Loading);
}

void GamePlay::Game_Resume()
{
    // Ends a pending pause first, then undoes what GamePause and its routine changed: the panel,
    // the time scale, the volume and the drag. A new step in the pause needs its counterpart here.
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
    // Has to precede the routine, which shows the loading cover that ending a pause may hide.
    endPendingPause();
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
    time().setTimeScale(1);
    startRoutine("Restart_Loading", Restart_Loading());
}

Routine GamePlay::Restart_Loading()
{
    show(Loading);
    co_await bannersThenInterstitial({.thenWait = 3});
    // A restart chosen from the pause panel arrives with the volume at 0.
    audio().setVolume(1);
    // The level number and the bus index are unchanged, so the set-up of the reloaded scene starts
    // the same level with the same bus.
    SceneManager::of(world()).loadScene(scenes::GamePlay);
}

void GamePlay::Home_MainMenu_btn()
{
    // Comes before show(Loading): the other way round, ending a pending pause would take away the
    // cover just put up for this transition.
    endPendingPause();
    time().setTimeScale(1);
    show(Loading);
    startRoutine("Loading_Home", Loading_Home());
}

Routine GamePlay::Loading_Home()
{
    // The loading waits of three seconds run in game time, which Home_MainMenu_btn has set going
    // again before starting this routine.
    co_await bannersThenInterstitial({.thenWait = 3});
    audio().setVolume(1);
    SceneManager::of(world()).loadScene(scenes::MainMenu);
}

void GamePlay::Next_Level()
{
    endPendingPause();
    // A pause taken beside the complete panel may have frozen the game; the
    // loading waits in game time.
    time().setTimeScale(1);
    // Raised before the test below: from level 3 it becomes 4, which is still played, and from
    // level 4 it becomes 5, which leads to the menu.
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
    // Low-end devices skip the interstitial at this change but still go through the wait of four
    // seconds. The volume is left to setUp in the new scene.
    co_await bannersThenInterstitial({.interstitial = highEnd(device()), .thenWait = 4});
    SceneManager::of(world()).loadScene(scenes::GamePlay);
}

Routine GamePlay::MainMenu_Loading()
{
    co_await bannersThenInterstitial({.thenWait = 4});
    // Both preferences are written before the menu scene is loaded, so they are in place when it
    // starts.
    prefs().setInt(keys::main, 1);
    prefs().setInt(keys::Modes, 1);
    // A second wait, on top of the four seconds asked for above, so the change to the menu takes
    // at least eight seconds of game time.
    co_await wait(4);
    SceneManager::of(world()).loadScene(scenes::MainMenu);
}

// ---- engine and other buttons -----------------------------------------------------

void GamePlay::Engine_OFF()
{
    // Four sources are paused here, but EngineStart plays only 3 and 5 again; it does not resume 2
    // and 4.
    GameAudios[2]->pause();
    GameAudios[3]->pause();
    GameAudios[4]->pause();
    GameAudios[5]->pause();
    // The sounds and the controls are dealt with even when no vehicle is active; only the engine
    // and the drag depend on one. The drag slows a bus that is still rolling, and Engine_Start
    // takes it off.
    if (VehicleController* v = activeVehicle(world())) {
        v->stopEngine();
        v->setDrag(7);
    }
    hide(Controlles);
}

void GamePlay::Engine_Start()
{
    // The engine and the drag change at once, while the controls and the sounds follow in the
    // routine 1.5 seconds later.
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
    // Brings on the rain that setUp announced for the fifth level but did not yet show on the bus
    // or the camera.
    if (CrossSceneState::LevelNo == 4) {
        show(BusRain[CrossSceneState::_index]);
        rainDrops().setEnabled(true);
    }
}

void GamePlay::Controlles_Function()
{
    startRoutine("Controles", Controles());
}

// Brings back the controls after the same delay as EngineStart, but leaves the engine and its
// sounds as they are.
Routine GamePlay::Controles()
{
    co_await wait(1.5);
    show(Controlles);
}

void GamePlay::Fuel_Filling()
{
    startRoutine("Fuell", Fuell());
}

// Shows the first instruction two seconds after the filling was asked for; the binding requires
// the list to have that entry.
Routine GamePlay::Fuell()
{
    co_await wait(2);
    show(Instructions[0]);
}

void GamePlay::SteeringControl()
{
    // The saved number and the scheme set at once belong together: 0 goes with the steering wheel
    // here and 1 with the touch screen in ScreenTouch. Change both or neither.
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
        // As in setUp, the steps done before a failure stay in effect, so a missing object can
        // leave the weather partly changed.
        rainSteps();
    });
}

void GamePlay::rainSteps()
{
    if (highEnd(device())) withAds([](AdsManager& a) { a.showInterstitial(); });
    // cameraSteps reads this flag at later view changes to decide about the raindrops, so it must
    // be kept in step with the weather shown.
    Rainweather = true;
    renderSettings().setSkybox(Skyboxes[1]);
    // Raindrops are switched on at once only in the chase and wheel views. In another view the
    // effect stays as it is, and cameraSteps turns it on when the player changes back, because the
    // flag is set.
    const int view = rig().currentView;
    if ((view == ChaseView || view == WheelView) && highEnd(device())) rainDrops().setEnabled(true);
    // Rain is lit without the directional light: it is switched off and the ambient colour set to
    // white below. daySteps switches it on again.
    Directional_Light->setEnabled(false);
    Directional_Light->shadows = LightShadows::None;
    show(BusRain[CrossSceneState::_index]);
    renderSettings().setAmbientSkyColor(Color{1, 1, 1, 1});
    renderSettings().setFogDensity(0.0003);
    renderSettings().setFog(true);
    renderSettings().setFogColor(Color{0.69, 0.69, 0.69, 1});
    // The change plays in brief slow motion. The delayed call, made by its bound name, sets the
    // time scale back to 1; without it the game would stay slow.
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

// Sets the day's own values for the sky, the light and the fog in place of those from rainSteps.
// Fog stays on in both, but here it is denser, 0.00095 against 0.0003.
void GamePlay::daySteps()
{
    // Cleared first, so later view changes no longer switch the raindrops on.
    Rainweather = false;
    renderSettings().setSkybox(Skyboxes[0]);
    if (highEnd(device())) withAds([](AdsManager& a) { a.showInterstitial(); });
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
    // Comes last, and rainDrops throws when the rig has no such effect: by then the day's settings
    // are made and the return to normal time is scheduled.
    rainDrops().setEnabled(false);
}

void GamePlay::Returntonormaltime()
{
    // Sets the scale to 1 outright and does not restore an earlier value.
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
    // Moves on to the next view, then fits the driver figure, the mirrors, the near clipping plane
    // and the raindrops to the view the rig is now in.
    const int index = CrossSceneState::_index;
    // The view is advanced on the registry's active camera, while the tests below read Camera_Rig.
    // With no registry or no active camera the view stays, and the settings for it are simply
    // applied again.
    if (VehicleRegistry* r = VehicleRegistry::find(world()))
        if (DriveCamera* c = r->activeCamera()) c->nextView();

    // Each test runs on its own, so a later one overrides an earlier one.
    if (rig().wheelViewEnabled) {
        // Anything nearer to the camera than this plane is not drawn. The value differs by view: 1
        // with the wheel view, 3 when chasing and 0.3 in the driver's seat, where parts of the bus
        // are close.
        drivingCamera(Camera_Rig).nearClipPlane = 1;
        show(BusDriver[index]);
        hide(BusMirrors[index]);
        if (Rainweather) rainDrops().setEnabled(true);
    }
    if (rig().currentView == ChaseView) {
        show(BusDriver[index]);
        // When the wheel view is enabled and the chase view is current, this replaces the 1 set
        // above, so the plane ends at 3.
        drivingCamera(Camera_Rig).nearClipPlane = 3;
        hide(BusMirrors[index]);
        if (Rainweather) rainDrops().setEnabled(true);
    }
    if (rig().currentView == DriverView) {
        // The reverse of the two cases above: the driver figure is hidden and the mirrors are
        // shown.
        hide(BusDriver[index]);
        drivingCamera(Camera_Rig).nearClipPlane = 0.3;
        show(BusMirrors[index]);
        // Only the effect goes off; Rainweather stays set, so the drops return with the next chase
        // or wheel view.
        if (Rainweather) rainDrops().setEnabled(false);
    }
}

}  // namespace bw
