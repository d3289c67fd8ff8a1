// The city level controller: set-up per level and bus, pause and resume,
// the scene transitions, the engine, the weather and the camera change.
#include "CityFixture.h"

#include "platform/vehicle/ControlScheme.h"

#include <cctype>

namespace bw::test {
namespace {

// ---- set-up ---------------------------------------------------------------------

struct IntroCase {
    // Counts from zero and indexes Levels and Player_Position directly, while the intro names and
    // test names count from one: level 4 goes with "Level05" and runs as Level5.
    int level;
    const char* intro;
    bool paint;  // the bus body gets Bus_Material1
};

class CityIntro : public City, public ::testing::WithParamInterface<IntroCase> {};

TEST_P(CityIntro, SetUpActivatesTheLevelAndBusAndStartsTheIntro)
{
    const IntroCase c = GetParam();
    boot();
    build(c.level, 0);
    // Muted on purpose before the first frame, so that the volume of 1 read further down can only
    // come from the set-up itself.
    audio().setVolume(0);
    frames(1);
    EXPECT_TRUE(on(gp().ENV));
    EXPECT_TRUE(bus().activeSelf());
    EXPECT_FALSE(gp().Bus_Player[1]->activeSelf());
    // Checks the inactive levels too: for level 2, k == 2 must be on and 0, 1, 3 and 4 must be
    // off.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(on(gp().Levels[k]), k == c.level);
    EXPECT_EQ(bus().position(), gp().Player_Position[c.level]->position());
    EXPECT_TRUE(gp().isRoutineRunning(c.intro));
    // Compares two booleans, so a row with paint false fails if the set-up gives the body that
    // material anyway.
    EXPECT_EQ(gp().Bus_body->material == gp().Bus_Material1, c.paint);
    EXPECT_EQ(rig_->target.tryGet(), &vehicle(0));
    EXPECT_EQ(audio().volume(), 1);
    EXPECT_EQ(gp().Rainweather, c.level == 4);
    EXPECT_EQ(renderSettings().skybox() == gp().Skyboxes[1], c.level == 4);
    // On the rain level the weather buttons start swapped: day is offered as a button, while rain,
    // already on, shows only its image.
    if (c.level == 4) {
        EXPECT_TRUE(on(gp().DayButton));
        EXPECT_FALSE(on(gp().DayImage));
        EXPECT_FALSE(on(gp().RainButton));
        EXPECT_TRUE(on(gp().RainImage));
        // Rain on the bus and the screen come only with the engine.
        EXPECT_FALSE(on(gp().BusRain[0]));
        EXPECT_FALSE(rain_->enabled());
    }
    // GoogleTest builds the streamed message only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();
}

INSTANTIATE_TEST_SUITE_P(City, CityIntro, ::testing::Values(
    IntroCase{0, "Level01", true},
    IntroCase{1, "Level02", false},
    IntroCase{2, "Level03", false},
    IntroCase{3, "Level04", true},
    IntroCase{4, "Level05", false}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level + 1); });

struct ChaseCameraCase {
    int bus;
    bool p1, p2;
    double distance, height, pitch, minFov;
};

class CityChaseCamera : public City, public ::testing::WithParamInterface<ChaseCameraCase> {};

TEST_P(CityChaseCamera, SetUpTunesTheChaseCameraForTheFirstTwoBusesOnly)
{
    const ChaseCameraCase c = GetParam();
    boot();
    build(1, c.bus);
    frames(1);
    EXPECT_EQ(gp().Player1, c.p1);
    EXPECT_EQ(gp().Player2, c.p2);
    // Exact comparison works on these doubles because 24.5 and 7.5 have exact binary forms and the
    // other expected values are whole numbers or the rig's own defaults.
    EXPECT_EQ(rig_->chaseDistance, c.distance);
    EXPECT_EQ(rig_->chaseHeight, c.height);
    EXPECT_EQ(rig_->chasePitch, c.pitch);
    EXPECT_EQ(rig_->minFieldOfView, c.minFov);
    EXPECT_TRUE(bus().activeSelf());
    EXPECT_EQ(rig_->target.tryGet(), &vehicle(c.bus));
}

// Expected values that the set-up must leave alone are read from a fresh DriveCamera instead of
// being written out, so the rows follow a change of the rig's defaults. Bus 1 gets its own
// distance, height and pitch but keeps the default minimum field of view; only bus 0 sets that, to
// 40.
INSTANTIATE_TEST_SUITE_P(City, CityChaseCamera, ::testing::Values(
    ChaseCameraCase{0, true, false, 22, 6, 2, 40},
    ChaseCameraCase{1, false, true, 24.5, 7.5, 5, DriveCamera().minFieldOfView},
    // Bus 2 keeps the rig's own values.
    ChaseCameraCase{2, false, false, DriveCamera().chaseDistance, DriveCamera().chaseHeight, DriveCamera().chasePitch,
                    DriveCamera().minFieldOfView}),
    [](const auto& info) { return "Bus" + std::to_string(info.param.bus); });

TEST_F(City, SetUpStopsSilentlyAtAMissingLevel)
{
    boot();
    build(4, 0);
    // Four entries end at index 3, so the set-up for level 4 fails when it reaches Levels[4]. The
    // list has to shrink before the first frame, because that is when the set-up runs.
    gp().Levels.resize(4);
    frames(1);
    EXPECT_TRUE(bus().activeSelf());          // done before the failing step
    EXPECT_FALSE(gp().isRoutineRunning("Level05"));  // never reached
    // The failure ends the set-up without an entry in the error list, so only the state left
    // behind shows how far it got.
    EXPECT_TRUE(errors().empty());
}

// ---- pause and resume -------------------------------------------------------------

TEST_F(City, PauseFreezesOnlyAfterFourPointOneSecondsAndResumeUndoesIt)
{
    boot();
    build(0, 0);
    frames(1);
    gp().GamePause();
    EXPECT_TRUE(on(gp().Pause_Panel));
    EXPECT_TRUE(on(gp().Loading));
    // Panel, cover, drag and mute are set by the call itself, before another frame runs; only the
    // freeze is delayed.
    EXPECT_EQ(body().drag, 7);
    EXPECT_EQ(audio().volume(), 0);

    runGame(4.05);
    EXPECT_FALSE(on(gp().Loading));
    EXPECT_EQ(w().time().timeScale(), 1);  // still running under the cover
    // 4.05 + 0.06 = 4.11 s, so the two readings of the time scale lie just before and just after
    // the 4.1 s mark. The cover is already gone at the first one, which leaves a short stretch
    // where the game still runs uncovered.
    run(0.06);
    EXPECT_EQ(w().time().timeScale(), 0);

    gp().Game_Resume();
    EXPECT_FALSE(on(gp().Pause_Panel));
    EXPECT_EQ(w().time().timeScale(), 1);
    EXPECT_EQ(audio().volume(), 1);
    EXPECT_EQ(body().drag, 0);
}

struct LeavePauseCase {
    // A pointer to member lets one test body press any of the four buttons; it is called on the
    // controller with the .* operator.
    void (GamePlay::*leave)();
    const char* scene;  // loaded within 6.1 s, or null
    int levelAfter;
};

class CityLeavePause : public City, public ::testing::WithParamInterface<LeavePauseCase> {};

TEST_P(CityLeavePause, LeavingThePauseBeforeItFreezesKeepsTheGameRunning)
{
    const LeavePauseCase way = GetParam();
    boot();
    build(0, 0);
    frames(1);
    gp().GamePause();
    // Stops 0.05 s before the freeze is due, the last moment at which leaving can still cancel it.
    runGame(4.05);
    (gp().*way.leave)();
    // Ends 5.05 s after the pause, well past 4.1 s, so a freeze left pending would show here as a
    // time scale of 0.
    runGame(1);
    EXPECT_EQ(w().time().timeScale(), 1);
    if (way.scene) {
        // 1 + 5.1 = 6.1 s covers the slowest way out, Next_Level, which loads 6 s after the call;
        // Restart and Home need 5 s.
        runGame(5.1);
        EXPECT_EQ(scene(), way.scene);
        EXPECT_EQ(CrossSceneState::LevelNo, way.levelAfter);
    }
}

// Must keep the order of the cases below, since each name is looked up by the case's index. A
// fifth case needs a fifth name, or the lookup reads past the end of the array.
const char* const kLeavePauseNames[] = {"Resume", "Restart", "Home", "NextLevel"};
INSTANTIATE_TEST_SUITE_P(City, CityLeavePause, ::testing::Values(
    LeavePauseCase{&GamePlay::Game_Resume, nullptr, 0},
    LeavePauseCase{&GamePlay::Restart, "GamePlay", 0},
    LeavePauseCase{&GamePlay::Home_MainMenu_btn, "MainMenu", 0},
    LeavePauseCase{&GamePlay::Next_Level, "GamePlay", 1}),
    [](const auto& info) { return std::string(kLeavePauseNames[info.index]); });

// A resume before the cover came down takes it down: the pending pause that
// would have hidden it is stopped.
TEST_F(City, ResumingBeforeThePauseCoverCameDownTakesItDown)
{
    boot();
    build(0, 0);
    frames(1);
    gp().GamePause();
    runGame(1);
    gp().Game_Resume();
    EXPECT_FALSE(on(gp().Loading));
    // Runs on to 11 s after the pause, far beyond its 4.1 s, to show that the stopped pause
    // neither freezes the clock nor touches the cover later on.
    runGame(10);
    EXPECT_FALSE(on(gp().Loading));
    EXPECT_EQ(w().time().timeScale(), 1);
}

// Next on the complete panel after a pause beside it froze the game still loads.
TEST_F(City, NextLevelAfterAFrozenPauseLoadsTheNextLevel)
{
    boot();
    build(0, 0);
    frames(1);
    gp().GamePause();
    runGame(4.05);
    run(0.1);
    // An assertion that ends the test, because the rest proves nothing unless the clock really
    // stands still when Next_Level is called.
    ASSERT_EQ(w().time().timeScale(), 0);
    gp().Next_Level();
    // The load waits 6 s, so it can only arrive if Next_Level sets the frozen clock going again
    // first.
    run(6.5);
    EXPECT_EQ(scene(), "GamePlay");
    EXPECT_EQ(CrossSceneState::LevelNo, 1);
    EXPECT_EQ(w().time().timeScale(), 1);
}

TEST_F(City, PauseStallsTheIntroUntilResumed)
{
    boot();
    build(0, 0);
    frames(1);
    gp().GamePause();
    run(4.2);
    run(60);  // frozen: the 26 s intro does not move on
    EXPECT_FALSE(on(gp().StartEngine));
    gp().Game_Resume();
    // The intro goes on from where it stopped: 26 - 4.2 + 0.1 = 21.9 s bring up the button,
    // whereas an intro started over would need the full 26 s.
    runGame(26 - 4.2 + 0.1);
    EXPECT_TRUE(on(gp().StartEngine));
}

// ---- transitions -----------------------------------------------------------------

struct TransitionCase {
    const char* name;
    void (GamePlay::*op)();
    int level;
    // Seconds from the call to the scene load, tested with a margin of 0.15 s on either side.
    double loadsAfter;
    const char* scene;
    int levelAfter;
};

class CityTransition : public City, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(CityTransition, TransitionsShowTheCoverAndLoadTheirSceneAfterTheirWaits)
{
    const TransitionCase c = GetParam();
    boot();
    build(c.level, 0);
    frames(1);
    if (c.op != &GamePlay::Next_Level) w().time().setTimeScale(0);  // Restart and Home run the clock again
    (gp().*c.op)();
    // The level number changes in the call, not at the load, so anything reading it during the
    // wait already sees the next level.
    EXPECT_EQ(CrossSceneState::LevelNo, c.levelAfter);
    // For Restart and Home the clock was at 0 one line earlier, so this shows that the call itself
    // restarts it, without waiting for a frame.
    EXPECT_EQ(w().time().timeScale(), 1);
    run(0.05);
    EXPECT_TRUE(on(gp().Loading));
    // With a wait of 5 s, 0.05 + 4.8 = 4.85 s is still too early, and the further 0.3 s lead to
    // 5.15 s, when the scene must be there.
    runGame(c.loadsAfter - 0.2);
    EXPECT_EQ(scene(), "");
    runGame(0.3);
    EXPECT_EQ(scene(), c.scene);
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// Restart and Home keep the level number and wait 5 s; Next adds one and waits 6 s. Going on from
// level 3 reaches 4, the last index, which still loads GamePlay and not the menu.
INSTANTIATE_TEST_SUITE_P(City, CityTransition, ::testing::Values(
    TransitionCase{"Restart", &GamePlay::Restart, 2, 5, "GamePlay", 2},
    TransitionCase{"Home", &GamePlay::Home_MainMenu_btn, 2, 5, "MainMenu", 2},
    TransitionCase{"Next", &GamePlay::Next_Level, 0, 6, "GamePlay", 1},
    TransitionCase{"Next from level 3", &GamePlay::Next_Level, 3, 6, "GamePlay", 4}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores here, so "Next from level 3"
        // becomes Next_from_level_3. The cast matters because isalnum is undefined for negative
        // char values.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(City, NextLevelAfterTheLastLevelOpensTheSecondModeAndReturnsToTheMenu)
{
    boot();
    build(4, 0);
    frames(1);
    gp().Next_Level();
    // The number ends one past the last level index, 4, and is still 5 after the menu has loaded,
    // so code that reads it there must not use it as an index unchecked.
    EXPECT_EQ(CrossSceneState::LevelNo, 5);
    EXPECT_TRUE(on(gp().Loading));
    // The two keys are written 6 s after the call, between the readings at 5.9 and 6.1 s. The menu
    // follows 4 s later, between 9.9 and 10.1 s.
    runGame(5.9);
    EXPECT_EQ(store().getInt("main"), 0);
    runGame(0.2);
    EXPECT_EQ(store().getInt("main"), 1);
    EXPECT_EQ(store().getInt("Modes"), 1);
    runGame(3.8);
    EXPECT_EQ(scene(), "");
    runGame(0.2);
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_EQ(CrossSceneState::LevelNo, 5);
}

class CityNextLevelMemory : public City, public ::testing::WithParamInterface<int> {};

TEST_P(CityNextLevelMemory, NextLevelShowsAnInterstitialOnlyAboveTwoGigabytes)
{
    const int memory = GetParam();
    boot(memory, /*withAds=*/true);
    build(0, 0);
    frames(1);
    // Counted after the first frame, so an interstitial shown during the set-up does not enter the
    // difference.
    const int before = interstitials();
    gp().Next_Level();
    runGame(3);
    // The bound is strict: 2048 itself expects none and 2049 expects one, the two values next to
    // the limit.
    EXPECT_EQ(interstitials() - before, memory > 2048 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(City, CityNextLevelMemory, ::testing::Values(
    2048,
    2049));

// ---- engine and control buttons -----------------------------------------------------------

class CityEngine : public City, public ::testing::WithParamInterface<int> {};

TEST_P(CityEngine, EngineOffHoldsTheBusAndEngineStartGivesTheControlsBackLater)
{
    const int level = GetParam();
    boot();
    // Uses bus 1, so the vehicle and the rain object below have index 1; a controller that always
    // took the first bus would fail here.
    build(level, 1);
    frames(1);
    // Started by hand so that Engine_OFF has four playing sounds to pause.
    for (int i = 2; i <= 5; ++i) gp().GameAudios[i]->play();
    gp().Controlles->setActive(true);
    vehicle(1).startEngine();

    gp().Engine_OFF();
    for (int i = 2; i <= 5; ++i) EXPECT_TRUE(gp().GameAudios[i]->isPaused()) << i;
    EXPECT_FALSE(vehicle(1).engineRunning());
    EXPECT_EQ(body().drag, 7);
    EXPECT_FALSE(on(gp().Controlles));

    gp().Engine_Start();
    EXPECT_TRUE(vehicle(1).engineRunning());
    EXPECT_EQ(body().drag, 0);
    // Engine and drag change at once, but the controls come back 1.5 s later: still hidden at 1.45
    // s, shown at 1.55 s.
    runGame(1.45);
    EXPECT_FALSE(on(gp().Controlles));
    runGame(0.1);
    EXPECT_TRUE(on(gp().Controlles));
    // Starting again does not simply undo the pause: sounds 3 and 5 play, 2 stays silent, and
    // nothing is asked of 4.
    EXPECT_TRUE(gp().GameAudios[3]->isPlaying());
    EXPECT_TRUE(gp().GameAudios[5]->isPlaying());
    EXPECT_FALSE(gp().GameAudios[2]->isPlaying());
    // The rain level's rain appears with the engine.
    EXPECT_EQ(on(gp().BusRain[1]), level == 4);
    EXPECT_EQ(rain_->enabled(), level == 4);
}

INSTANTIATE_TEST_SUITE_P(City, CityEngine, ::testing::Values(
    0,
    4));

TEST_F(City, WithoutAVehicleRegistryOnlyTheVehicleStepsAreSkipped)
{
    boot();
    build(0, 0);
    frames(1);
    w().destroyImmediate(registry_->object());
    // Differs from both the 7 of Engine_OFF and the 0 of Engine_Start, so a drag still at 1 shows
    // that neither call reached the body.
    body().drag = 1;
    gp().Engine_Start();
    EXPECT_FALSE(vehicle(0).engineRunning());
    gp().Engine_OFF();
    EXPECT_EQ(body().drag, 1);
    gp().GamePause();
    EXPECT_TRUE(on(gp().Pause_Panel));
    gp().ChangeCamera();
    // Switching the rig's view is one of the skipped steps, so it stays on chase.
    EXPECT_EQ(rig_->currentView, ChaseView);
    EXPECT_DOUBLE_EQ(camera_->nearClipPlane, 3);  // the view steps still run
    // Long enough for the part of Engine_Start that is delayed by 1.5 s to run without a registry,
    // and too short for the pause to freeze the clock.
    runGame(2);
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(City, SmallButtons)
{
    boot();
    build(0, 0);
    frames(1);
    // Each control button both stores its choice under "control" and applies it at once: 0 for the
    // steering wheel, 1 for the touch screen.
    gp().SteeringControl();
    EXPECT_EQ(store().getInt("control"), 0);
    EXPECT_EQ(ControlScheme::current(), ControlScheme::SteeringWheel);
    gp().ScreenTouch();
    EXPECT_EQ(store().getInt("control"), 1);
    EXPECT_EQ(ControlScheme::current(), ControlScheme::TouchScreen);

    gp().Fuel_Filling();
    gp().Controlles_Function();
    // The controls show first and the instructions later, between 1.55 and 2.05 s after the call.
    runGame(1.55);
    EXPECT_TRUE(on(gp().Controlles));
    EXPECT_FALSE(on(gp().Instructions[0]));
    runGame(0.5);
    EXPECT_TRUE(on(gp().Instructions[0]));
}

// ---- weather ------------------------------------------------------------------------

class CityWeather : public City, public ::testing::WithParamInterface<int> {};

TEST_P(CityWeather, RainAndDayWeatherWithTheMemoryTest)
{
    const int memory = GetParam();
    boot(memory, /*withAds=*/true);
    build(0, 0);
    frames(1);
    int shown = interstitials();

    gp().Rain_Function();
    EXPECT_TRUE(gp().Rainweather);
    EXPECT_EQ(renderSettings().skybox(), gp().Skyboxes[1]);
    // Low memory leaves out only the drop effect and the interstitial; skybox, fog, light and the
    // rain on the bus change at either size.
    EXPECT_EQ(rain_->enabled(), memory > 2048);  // chase view
    EXPECT_FALSE(gp().Directional_Light->enabled());
    EXPECT_EQ(gp().Directional_Light->shadows, LightShadows::None);
    EXPECT_TRUE(on(gp().BusRain[0]));
    EXPECT_EQ(renderSettings().ambientSkyColor(), (Color{1, 1, 1, 1}));
    EXPECT_TRUE(renderSettings().fog());
    EXPECT_DOUBLE_EQ(renderSettings().fogDensity(), 0.0003);
    EXPECT_EQ(renderSettings().fogColor(), (Color{0.69, 0.69, 0.69, 1}));
    // Each weather change slows the game to 0.6 for a moment and has it back at 1 within 0.12 s.
    EXPECT_DOUBLE_EQ(w().time().timeScale(), 0.6);
    runGame(0.12);
    EXPECT_EQ(w().time().timeScale(), 1);
    run(1);
    EXPECT_EQ(interstitials() - shown, memory > 2048 ? 1 : 0);
    // Counted afresh, so that the change back to day must show an interstitial of its own.
    shown = interstitials();

    gp().Day_Function();
    EXPECT_FALSE(gp().Rainweather);
    EXPECT_EQ(renderSettings().skybox(), gp().Skyboxes[0]);
    EXPECT_TRUE(gp().Directional_Light->enabled());
    EXPECT_EQ(gp().Directional_Light->intensity, 1);
    EXPECT_EQ(gp().Directional_Light->shadows, LightShadows::None);  // left as the rain set it
    EXPECT_DOUBLE_EQ(renderSettings().fogDensity(), 0.00095);
    EXPECT_EQ(renderSettings().fogColor(), (Color{0.75, 0.8, 0.75, 1}));
    EXPECT_FALSE(on(gp().BusRain[0]));
    EXPECT_EQ(renderSettings().ambientIntensity(), 1);
    EXPECT_FALSE(rain_->enabled());
    EXPECT_DOUBLE_EQ(w().time().timeScale(), 0.6);
    runGame(0.12);
    EXPECT_EQ(w().time().timeScale(), 1);
    run(1);
    EXPECT_EQ(interstitials() - shown, memory > 2048 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(City, CityWeather, ::testing::Values(
    2048,
    4096));

TEST_F(City, WeatherChangeWhilePausedRunsTheGameAgain)
{
    boot();
    build(0, 0);
    frames(1);
    // Stops the clock directly instead of calling GamePause, so no pending pause routine takes
    // part.
    w().time().setTimeScale(0);
    gp().Day_Function();
    // The slow-down writes 0.6 over the 0 and then ends at 1; it does not return to the scale it
    // found.
    EXPECT_DOUBLE_EQ(w().time().timeScale(), 0.6);
    runGame(0.12);
    EXPECT_EQ(w().time().timeScale(), 1);
}

TEST_F(City, RainWithoutTheRainDropEffectStopsAtThatStep)
{
    boot();
    build(0, 0);
    frames(1);
    w().destroyImmediate(rain_->object());
    // The steps run in a fixed order: first the flag, then the drop effect, then the light and the
    // slow-down. A failure at the second leaves the flag set and everything after it untouched,
    // which is why the time scale below is still 1.
    gp().Rain_Function();
    EXPECT_TRUE(gp().Rainweather);                 // before the failing step
    EXPECT_TRUE(gp().Directional_Light->enabled());  // after it: never reached
    EXPECT_EQ(w().time().timeScale(), 1);
    EXPECT_TRUE(errors().empty());
}

// ---- camera -----------------------------------------------------------------------------

class CityCameraChange : public City, public ::testing::WithParamInterface<bool> {};

TEST_P(CityCameraChange, CameraChangeCyclesViewsWithTheirClipPlanesModelsAndRain)
{
    // The rig's own views: chase, driver and wheel.
    struct Step {
        int view;
        double nearClip;
        bool driver, mirrors, dropsInRain;
    };
    // The rig starts in chase view, so the first press leads to the driver view. The fourth entry
    // repeats the first to show that the cycle wraps round.
    const Step cycle[] = {{DriverView, 0.3, false, true, false},
                          {WheelView, 1, true, false, true},
                          {ChaseView, 3, true, false, true},
                          {DriverView, 0.3, false, true, false}};

    const bool rainy = GetParam();
    boot();
    build(0, 0);
    frames(1);
    // Sets the flag alone instead of calling Rain_Function, so any change in the drop effect comes
    // from ChangeCamera.
    gp().Rainweather = rainy;
    for (const Step& s : cycle) {
        gp().ChangeCamera();
        EXPECT_EQ(rig_->currentView, s.view);
        EXPECT_DOUBLE_EQ(camera_->nearClipPlane, s.nearClip);
        // The driver view is the exception in every column: there the driver model is hidden, the
        // mirrors show and no drops appear, even in rain.
        EXPECT_EQ(on(gp().BusDriver[0]), s.driver);
        EXPECT_EQ(on(gp().BusMirrors[0]), s.mirrors);
        EXPECT_EQ(rain_->enabled(), rainy && s.dropsInRain);
    }
}

INSTANTIATE_TEST_SUITE_P(City, CityCameraChange, ::testing::Values(
    false,
    true));

}  // namespace
}  // namespace bw::test
