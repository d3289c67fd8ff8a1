// The mini-bus level controller: set-up by memory, skipping an intro, pause,
// the transitions, engine, weather and camera change.
#include "MiniBusFixture.h"
#include "core/SceneTerms.h"
#include "platform/services/Application.h"
#include "platform/services/Audio.h"
#include "platform/services/Camera.h"
#include "platform/services/Light.h"
#include "platform/services/Quality.h"
#include "platform/services/RenderSettings.h"
#include "platform/store/PrefKey.h"
#include "platform/vehicle/ControlScheme.h"
#include "platform/vehicle/DriveCamera.h"
#include "platform/vehicle/RainDropEffect.h"

namespace bw::test {
namespace {

// One row per memory band, holding the settings expected once level 0 has run its first frame. The
// rows sit on the band edges: 2048 MB still gets 60 frames per second, while one megabyte more
// gets 90 and the longer view distance.
struct MemoryBand {
    int memoryMB;
    int frameRate;
    double farClip;
    double sun;
    int quality;
};

class SetUpByMemory : public MiniBus, public ::testing::WithParamInterface<MemoryBand> {};

TEST_P(SetUpByMemory, TunesFrameRateViewDistanceSunAndQuality)
{
    const MemoryBand band = GetParam();
    // The memory size has to reach boot before the scene loads, because the expectations below are
    // read after a single frame, when the controller has already chosen its settings.
    start(0, band.memoryMB);
    EXPECT_EQ(application().targetFrameRate(), band.frameRate);
    EXPECT_DOUBLE_EQ(g().Camera_Rig->getComponentInChildren<Camera>(true)->farClipPlane, band.farClip);
    EXPECT_DOUBLE_EQ(g().DirectionLight->intensity, band.sun);
    EXPECT_EQ(quality().qualityLevel(), band.quality);
    EXPECT_TRUE(shown(g().Levels[0]));
    EXPECT_FALSE(shown(g().Levels[1]));
    // Routine names count levels from one while LevelNo counts from zero, so level 0 runs the
    // intro "Level01".
    EXPECT_TRUE(g().isRoutineRunning("Level01"));
}

// Above 3072 MB the values of the scene and start-up stay.
INSTANTIATE_TEST_SUITE_P(Bands, SetUpByMemory,
                         ::testing::Values(MemoryBand{2048, 60, 130, 0.8, 0}, MemoryBand{2049, 90, 150, 1, 0},
                                           MemoryBand{3073, -1, 1000, 1, Quality::High}));

TEST_F(MiniBus, EachLevelStartsAtItsPoseWithItsIntro)
{
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // start() boots a session, so each round needs a new one. fresh() destroys the old session
        // first, and references taken from g() or p() in an earlier round must not be kept across
        // it.
        fresh();
        start(k);
        EXPECT_TRUE(shown(g().Levels[k]));
        // The exact comparison holds because this scene runs without physics: nothing moves the
        // bus between its placement and the end of the first frame.
        EXPECT_EQ(g().MiniPlayer->position(), g().PlayerPosition[k]->position());
        EXPECT_TRUE(g().isRoutineRunning("Level0" + std::to_string(k + 1)));
    }
}

// A skip mid-intro lays the driving state over the steps already run; what only
// those steps touched keeps its state.
struct SkipCase {
    // The level to start, counted from zero. It differs from the position in the case list: the
    // third case plays level 3.
    int level;
    double at;  // seconds into the intro
    // Runs straight after SkipBtn, before another frame, so it sees what the skip itself applied.
    // It mostly reads activeSelf, which ignores whether a parent is hidden.
    std::function<void(MiniBusGamePlay&)> check;
};

class SkipMidIntro : public MiniBus, public ::testing::WithParamInterface<int> {};

// Plays the intro up to the given second, skips it, and checks first what every case shares
// (routines, skip button, camera, doors) and then the case's own objects.
TEST_P(SkipMidIntro, AppliesTheDrivingStateOverTheStepsRun)
{
    // Built on the first run and shared by the later ones. The lambdas capture nothing and receive
    // the controller as an argument, so they hold no reference into a session that has ended.
    static const std::vector<SkipCase> cases{
        {0, 30,
         [](MiniBusGamePlay& g) {
             // Passenger seats are counted from 1, so the loop leaves out element 0. The seating
             // volume fills the same array the same way, its first passenger taking seat 1.
             for (int s = 1; s <= 5; ++s) EXPECT_TRUE(g.MiniBus_Sit_L1[s]->activeSelf()) << s;
             for (int i = 26; i <= 30; ++i) EXPECT_FALSE(g.OtherPeoples[i]->activeSelf()) << i;
             EXPECT_FALSE(g.OtherPeoples[10]->activeSelf());
             EXPECT_TRUE(g.OtherPeoples[5]->activeSelf()) << "only the intro's own end hides it";
             EXPECT_TRUE(g.StartEngine->activeSelf());
             EXPECT_TRUE(g.TimeLine[3]->activeSelf());
         }},
        {1, 50,
         [](MiniBusGamePlay& g) {
             for (int s = 1; s <= 8; ++s) EXPECT_TRUE(g.MiniBus_Sit_L2[s]->activeSelf()) << s;
             for (int i = 31; i <= 37; ++i) EXPECT_FALSE(g.OtherPeoples[i]->activeSelf()) << i;
             EXPECT_FALSE(g.OtherPeoples[2]->activeSelf());
             EXPECT_TRUE(g.Instructions[0]->activeSelf());
             EXPECT_FALSE(g.StartEngine->activeSelf());
         }},
        {3, 40,
         [](MiniBusGamePlay& g) {
             // The skip comes at 40 s, 5.7 s after the step that shows this object. A skip that
             // reset the scene instead of adding to it would hide it again.
             EXPECT_TRUE(g.OtherObjects[0]->activeSelf()) << "shown at 34.3 s and kept";
             EXPECT_TRUE(g.OtherObjects[1]->activeSelf());
             EXPECT_FALSE(g.TimeLine[12]->activeSelf());
             EXPECT_FALSE(g.OtherPeoples[22]->activeSelf());
             EXPECT_FALSE(g.OtherPeoples[24]->activeSelf());
             EXPECT_TRUE(g.Instructions[4]->activeSelf());
             // In contrast to the two cases above, skipping this intro fills no seat at all.
             for (const ObjRef seat : g.MiniBus_Sit_L4) EXPECT_FALSE(seat->activeSelf());
         }},
    };
    const SkipCase& c = cases[static_cast<std::size_t>(GetParam())];
    // With ads on, start() runs 7 s before it loads the scene. The intro begins with the load, so
    // c.at counts from there and not from boot.
    start(c.level, 4096, true);
    run(c.at);
    // Taken just before the skip, so that interstitials shown earlier, during start-up or the
    // intro, do not count towards the one expected below.
    const int before = interstitials();
    EXPECT_TRUE(shown(g().GameButtons[2]));
    g().SkipBtn();
    // The list must be empty, not merely lack the intro: a routine left running could change
    // objects after the driving state has been laid over them.
    EXPECT_TRUE(g().runningRoutines().empty());
    EXPECT_FALSE(shown(g().GameButtons[2]));
    EXPECT_TRUE(shown(g().Camera_Rig));
    EXPECT_FALSE(boolOf(g().Animations[0], "Door_Close"));
    EXPECT_TRUE(boolOf(g().Animations[0], "Close"));
    c.check(g());
    // The interstitial is not expected within the SkipBtn call itself. The count is read 30 frames
    // later.
    frames(30);
    EXPECT_EQ(interstitials(), before + 1);
}

// The values are indexes into the case list, not level numbers. A new case needs its index added
// here or it will not run.
INSTANTIATE_TEST_SUITE_P(Levels, SkipMidIntro, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "Case" + std::to_string(info.param); });

TEST_F(MiniBus, SkipOnALowEndDeviceShowsNoInterstitial)
{
    // The ads SDK is on, so a count that stays the same comes from the 2048 MB of memory and not
    // from missing ads.
    start(4, 2048, true);
    frames(30);
    const int before = interstitials();
    g().SkipBtn();
    // Twice the 30 frames in which the skip on a larger device has shown its interstitial, so a
    // late one would be noticed.
    frames(60);
    EXPECT_EQ(interstitials(), before);
    EXPECT_TRUE(shown(g().Instructions[3]));
}

// Only level 0's intro ends on the start-engine button; the others on their instruction panel.
TEST_F(MiniBus, IntrosHandOverAfterTheirLength)
{
    // Intro lengths in seconds and closing instruction panels, both indexed by level. The -1 marks
    // level 0, which ends on the start-engine button and has no panel.
    const double lengths[] = {53, 65, 49, 50.3, 11};
    const int panels[] = {-1, 0, 1, 4, 3};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        fresh();
        start(k);
        // The two runs bracket the end of the intro. For level 3, at 50.3 s, the skip button must
        // still show at 50.2 s and be gone by 50.4 s. The margin also absorbs the frame start()
        // has already run.
        run(lengths[k] - 0.1);
        EXPECT_TRUE(shown(g().GameButtons[2])) << "still in the intro";
        run(0.2);
        EXPECT_FALSE(shown(g().GameButtons[2]));
        EXPECT_EQ(shown(g().StartEngine), k == 0);
        if (panels[k] >= 0) {
            EXPECT_TRUE(shown(g().Instructions[panels[k]]));
        }
    }
}

TEST_F(MiniBus, PauseCoversTheSceneAndLeavesTheGameRunning)
{
    start(0, 4096, true);
    g().GamePause();
    EXPECT_TRUE(shown(g().PausePanel));
    EXPECT_TRUE(shown(g().Loading));
    EXPECT_EQ(audio().volume(), 0);
    const int before = interstitials();
    // The cover has to stay for 3.9 s and be gone by 4.2 s, and by then the pause has shown
    // exactly one interstitial.
    run(3.9);
    EXPECT_TRUE(shown(g().Loading));
    run(0.3);
    EXPECT_FALSE(shown(g().Loading));
    EXPECT_EQ(interstitials(), before + 1);
    EXPECT_EQ(w().time().timeScale(), 1) << "pausing never freezes the game";

    // Drag 8 is what a paint offer's volume puts on the bus. Setting it by hand shows that
    // resuming releases the bus, whatever was holding it.
    body().drag = 8;
    g().Game_Resume();
    EXPECT_FALSE(shown(g().PausePanel));
    EXPECT_EQ(audio().volume(), 1);
    EXPECT_EQ(body().drag, 0);
}

// Every way out of the pause panel ends a pause still counting down.
TEST_F(MiniBus, LeavingThePausePanelEndsThePendingPause)
{
    for (const char* op : {"Game_Resume", "Restart", "Home_MainMenu_btn", "Next_Level"}) {
        SCOPED_TRACE(op);
        fresh();
        start(1);
        g().GamePause();
        // One second is well inside the pause routine's run of about 4 s, so without the operation
        // it would still be running at the check.
        run(1);
        // The operation is looked up by name in the component's type table and called with an
        // empty argument, so the names in the list must match the registered ones.
        g().type().findOp(op)->call(g(), OpArg{});
        EXPECT_FALSE(g().isRoutineRunning("Game_Pause"));
    }
}

// A resume before the cover came down takes it down, and Next loads even
// when the game was left frozen.
TEST_F(MiniBus, ResumingBeforeThePauseCoverCameDownTakesItDown)
{
    start(1);
    g().GamePause();
    run(1);
    g().Game_Resume();
    EXPECT_FALSE(shown(g().Loading));
    // Runs far past the 4 s at which the pause would have finished, to show that nothing brings
    // the cover back after the resume.
    run(10);
    EXPECT_FALSE(shown(g().Loading));
}

TEST_F(MiniBus, NextLevelLoadsWhileTheGameIsFrozen)
{
    start(1);
    // At time scale 0 a wait on game time would not advance, so the load must not depend on one.
    w().time().setTimeScale(0);
    g().Next_Level();
    run(6);
    EXPECT_EQ(scene(), "Mini_Bus_GamePlay");
    EXPECT_EQ(CrossSceneState::LevelNo, 2);
    // The scene has the same name before and after the load, so the name alone cannot show that
    // the game moved on. The time scale, back at 1, helps to tell.
    EXPECT_EQ(w().time().timeScale(), 1);
}

// One row per way of leaving the scene: the operation, the level it starts from, and what must
// hold before and after the load.
struct Transition {
    const char* op;
    int level;
    const char* scene;
    double seconds;   // until the scene loads
    int interstitials;
    int levelAfter;
    int mainKey;      // -1: not written
};

class Transitions : public MiniBus, public ::testing::WithParamInterface<Transition> {};

TEST_P(Transitions, CoverTheSceneShowAdsAndLoad)
{
    const Transition t = GetParam();
    start(t.level, 4096, true);
    // A scale other than 1 makes a reset visible. Next_Level is exempt from the check below, as it
    // need not restore the scale at the moment of the press.
    w().time().setTimeScale(0.5);
    const int before = interstitials();
    const ComponentType& type = g().type();
    type.findOp(t.op)->call(g(), OpArg{});
    EXPECT_TRUE(shown(g().Loading));
    EXPECT_EQ(CrossSceneState::LevelNo, t.levelAfter);
    if (std::string(t.op) != "Next_Level") {
        EXPECT_EQ(w().time().timeScale(), 1);
    }
    // Puts the scale back for Next_Level too, so that the seconds measured below mean the same for
    // every row.
    w().time().setTimeScale(1);
    runGame(t.seconds - 0.1);  // game time: the interstitial holds the frames while it is up
    EXPECT_EQ(scene(), "Mini_Bus_GamePlay");
    runGame(0.2);
    EXPECT_EQ(scene(), t.scene);
    EXPECT_EQ(interstitials(), before + t.interstitials);
    if (t.mainKey >= 0) {
        EXPECT_EQ(store().getInt("main", -1), t.mainKey);
    }
}

// Next_Level from the last level, 4, differs from the rest: it goes to the main menu after 4 s
// instead of 5, shows no interstitial, leaves LevelNo at 5 and writes 0 under "main".
INSTANTIATE_TEST_SUITE_P(Ops, Transitions,
                         ::testing::Values(Transition{"Restart", 2, "Mini_Bus_GamePlay", 5, 1, 2, -1},
                                           Transition{"Home_MainMenu_btn", 2, "MainMenu", 5, 1, 2, -1},
                                           Transition{"Next_Level", 0, "Mini_Bus_GamePlay", 5, 1, 1, -1},
                                           Transition{"Next_Level", 4, "MainMenu", 4, 0, 5, 0}),
                         [](const auto& info) {
                             // Two rows share Next_Level, and googletest needs unique names, so
                             // the level is appended: Next_LevelFromLevel0 and
                             // Next_LevelFromLevel4.
                             return std::string(info.param.op) + "FromLevel" + std::to_string(info.param.level);
                         });

TEST_F(MiniBus, EngineOffAndOnWithItsSounds)
{
    start(0);
    g().SkipBtn();
    vehicle().startEngine();
    show(g().Controlls);
    g().GamePlay_Sounds[4]->play();
    g().GamePlay_Sounds[6]->play();

    g().Engine_OFF();
    // The running sounds are paused, not stopped, when the engine goes off. They have to be
    // started by hand above, or there would be nothing to pause.
    EXPECT_TRUE(g().GamePlay_Sounds[4]->isPaused());
    EXPECT_TRUE(g().GamePlay_Sounds[6]->isPaused());
    EXPECT_FALSE(shown(g().Controlls));
    EXPECT_TRUE(shown(g().StartEngine2));
    EXPECT_FALSE(vehicle().engineRunning());

    // Play counts are cumulative, so the restart is judged by the difference from these two
    // values.
    const int starts = g().GamePlay_Sounds[3]->playCount();
    const int runs = g().GamePlay_Sounds[4]->playCount();
    g().Engine_Start();
    EXPECT_TRUE(vehicle().engineRunning());
    // Times from Engine_Start: the engine runs at once, the controls return between 1.4 and 1.6 s,
    // and sound 4 plays again after 1.6 s but by 3.1 s, once sound 3 has been played.
    run(1.4);
    EXPECT_FALSE(shown(g().Controlls));
    run(0.2);
    EXPECT_TRUE(shown(g().Controlls));
    EXPECT_EQ(g().GamePlay_Sounds[3]->playCount(), starts + 1);
    EXPECT_EQ(g().GamePlay_Sounds[4]->playCount(), runs);
    run(1.5);
    EXPECT_EQ(g().GamePlay_Sounds[4]->playCount(), runs + 1);
}

TEST_F(MiniBus, ControlButtonsSaveAndSetTheScheme)
{
    start(0);
    g().ScreenTouch();
    // Both effects matter: the stored number is the saved choice, 1 for touch and 0 for the wheel,
    // and the current scheme changes without a reload.
    EXPECT_EQ(store().getInt("control"), 1);
    EXPECT_EQ(ControlScheme::current(), ControlScheme::TouchScreen);
    g().SteeringControl();
    EXPECT_EQ(store().getInt("control"), 0);
    EXPECT_EQ(ControlScheme::current(), ControlScheme::SteeringWheel);
}

TEST_F(MiniBus, WeatherOperationsSetSkyLightFogAndRain)
{
    start(0, 4096, true);
    RenderSettings& rs = renderSettings();
    Light& sun = *g().DirectionLight;
    const int before = interstitials();

    // Values that none of the weather buttons sets, so that whatever rain leaves alone can be told
    // from what it writes.
    rs.setFog(false);
    rs.setAmbientSkyColor(Color{0.2, 0.3, 0.4, 1});
    rs.setAmbientIntensity(0.7);
    g().Rain_Function();
    EXPECT_EQ(rs.skybox(), g().Skybox_MaterialsRain);
    EXPECT_EQ(sun.intensity, 0);
    EXPECT_EQ(rs.ambientIntensity(), 0.7) << "no negative light: the ambient stays";
    EXPECT_EQ(sun.shadows, LightShadows::None);
    EXPECT_TRUE(shown(g().Rain));
    EXPECT_FALSE(rs.fog()) << "rain leaves the fog alone";
    EXPECT_EQ(rs.ambientSkyColor(), (Color{0.2, 0.3, 0.4, 1}));

    g().Evening_Function();
    EXPECT_TRUE(rs.fog());
    EXPECT_EQ(rs.fogColor(), (Color{29 / 255.0, 29 / 255.0, 29 / 255.0, 1}));
    EXPECT_EQ(rs.ambientSkyColor(), (Color{0.5, 0.5, 0.5, 1}));
    EXPECT_EQ(rs.skybox(), g().Skybox_MaterialsEvening);
    EXPECT_EQ(sun.intensity, 0.2);
    EXPECT_FALSE(shown(g().Rain));

    // Shadows are switched on by hand so that the second rain has something to remove. The day
    // that follows must then leave them off.
    sun.shadows = LightShadows::Soft;
    g().Rain_Function();
    g().Day_Function();
    EXPECT_FALSE(shown(g().Rain));
    EXPECT_EQ(rs.skybox(), g().Skybox_MaterialDay);
    EXPECT_EQ(sun.intensity, 1);
    EXPECT_EQ(rs.fogColor(), (Color{166 / 255.0, 233 / 255.0, 201 / 255.0, 1}));
    EXPECT_EQ(rs.ambientSkyColor(), (Color{1, 1, 1, 1}));
    EXPECT_EQ(rs.ambientIntensity(), 1);
    EXPECT_EQ(sun.shadows, LightShadows::None) << "the day brings no shadows back";

    frames(60);
    // A lower bound only, although four weather buttons were pressed.
    EXPECT_GE(interstitials(), before + 1) << "each weather button asks for an interstitial";
    for (const auto& e : errors()) ADD_FAILURE() << e;
}

// Views cycle chase, driver, wheel: the chase and driver views show the driver
// and the raindrops; the wheel view shows the dashboard with a near clip of 0.3.
TEST_F(MiniBus, CameraChangeInEveryView)
{
    start(0);
    g().SkipBtn();
    DriveCamera& rig = *g().Camera_Rig->getComponent<DriveCamera>();
    Camera& camera = *g().Camera_Rig->getComponentInChildren<Camera>(true);
    RainDropEffect& drops = *g().Camera_Rig->getComponentInChildren<RainDropEffect>(true);
    // Stops the test if the rig starts in another view, since every expectation below depends on
    // the order of the cycle.
    ASSERT_EQ(rig.currentView, ChaseView);

    g().ChangeCamera();
    EXPECT_EQ(rig.currentView, DriverView);
    EXPECT_TRUE(shown(g().OtherPeoples[2]));
    EXPECT_FALSE(g().OtherObjects[3]->activeSelf());
    EXPECT_TRUE(drops.enabled()) << "in any weather";
    EXPECT_EQ(camera.nearClipPlane, 3);

    // The drops are off before the change to the wheel view, which must not turn them on. The step
    // to the chase view then has to enable them again.
    drops.setEnabled(false);
    g().ChangeCamera();
    EXPECT_EQ(rig.currentView, WheelView);
    EXPECT_FALSE(g().OtherPeoples[2]->activeSelf());
    EXPECT_TRUE(g().OtherObjects[3]->activeSelf());
    EXPECT_FALSE(drops.enabled());
    EXPECT_EQ(camera.nearClipPlane, 0.3);

    g().ChangeCamera();
    EXPECT_EQ(rig.currentView, ChaseView);
    EXPECT_TRUE(drops.enabled());
    EXPECT_EQ(camera.nearClipPlane, 3);

    // A missing object ends the change where it fails, keeping the view switched.
    g().OtherObjects.clear();
    // The view goes from chase to driver before the missing object is reached. The failure ends
    // the handler there without an exception reaching the caller, and the switch is not undone.
    EXPECT_NO_THROW(g().ChangeCamera());
    EXPECT_EQ(rig.currentView, DriverView);
}

}  // namespace
}  // namespace bw::test
