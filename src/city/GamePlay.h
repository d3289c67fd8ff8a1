#pragma once
// The city-bus level controller of scene "GamePlay" (GamePlay.cpp; its level
// intros in GamePlayIntros.cpp): five levels in one city. At start it activates the garage's bus Bus_Player[_index] and the
// level root Levels[LevelNo], places the bus, tunes the driving camera and
// runs the level's intro (Level01 to Level05). Then it is the buttons'
// operations: pause, resume, restart, next level, home, engine, control
// scheme, camera view and weather. The bus's Player script and the boarding
// triggers work on its lists through a reference to it.
//
// What the scene gives (one GamePlay in the scene):
//   Per bus, indexed by _index 0..2 (three entries each):
//     Bus_Player          bus roots; each carries VehicleController, Rigidbody, Player
//     BusRain             rain effect object           BusCamera   cut-scene camera object
//     BusDoors            door object with an Animator (triggers "Open", "Close")
//     BusMirrors          mirror models                BusDriver   driver model
//     BusRoofPickTimeline, BusRoofDropTimeline, BusRoofGirls   roof timelines / models (level 1)
//     BusAudioListener    object with an AudioListener
//     BusWaypoints        object with a WaypointPath: walking path to that bus's door
//   Level content:
//     Levels[0..4]          level content roots
//     Player_Position[0..5] start poses of levels 0..4; [5] pose of level 1's final stop
//     Level_Positions[0..4] [0] first stop L0, [1] event stop L1, [2] second stop L1,
//                           [3] middle stop L4, [4] second stop L2
//     TimeLine[0..8]        objects with a SequencePlayer: [0] intro L0, [2] intro L1,
//                           [3] event L1, [4] intro L2, [5] event L2, [6] intro L3,
//                           [7] deer crossing L3, [8] intro L4 ([1] unused, any object)
//     Parking[0..9]         parking-bay markers (see the stop sequences)
//     Arrows[0..5]          [0] L0 after the first stop, [1],[2] L1, [3] L2, [4] L3, [5] L4
//     Level_CheckPoints[0..4]  one checkpoint group per level
//     Traffic[0..4]         [0]/[1] switched as a pair, [2] torque zones, [3],[4] intros
//     Peoples[0..40], Peoples_L3[0..36], Peoples_L4[0..16]   people; a walker carries an
//                           Animator and a PathFollower (on itself or a child)
//     Peoples_L5, Bus_Standing_L5, Bus_Standing1_L5   objects with an Animator (and a
//                           PathFollower on the same object); any count
//     Animals[0..32]        animals (Animator + PathFollower); Animations[0..1]; Others[0..2]
//                           (Others[2] has a PathFollower); Instructions[0] instruction panel
//     Bus_Sitting1[0..6], Bus_Sitting2[0..9], Bus_Sitting3[0..15], Bus_Sitting4[0..8],
//     Bus_Sitting5[0..11]   seated models of bus 0, levels 0..4; index 0 unused
//     SitPersonsBus02       seated models of bus 1 (any count, index 0 unused)
//     PickPersonsL1..PickPersonsL5   objects with a PathFollower (PickPersonsL2 needs [0..9])
//   Single references (all required):
//     Camera_Rig (DriveCamera; its child camera carries Camera and RainDropEffect),
//     Controlles, StartEngine, Pause_Panel, Complete_Panel, L_Fail_Panel, Loading, Black_P,
//     DayButton, DayImage, RainButton, RainImage, ENV,
//     GameAudios[0..6] (AudioSource), BusDoorSound (AudioSource), Bus_body (MeshRenderer),
//     Bus_Material1 (material), Skyboxes[0] day, [1] rain (materials),
//     Directional_Light (Light)
// Buttons call: Fuel_Filling, GamePause, Game_Resume, Rain_Function, Day_Function,
// Returntonormaltime, Restart, Home_MainMenu_btn, Next_Level, Engine_OFF, Engine_Start,
// SteeringControl, ScreenTouch, Controlles_Function, ChangeCamera.
#include "core/CrossSceneState.h"
#include "platform/paths/PathFollower.h"
#include "platform/paths/WaypointPath.h"
#include "platform/runtime/Script.h"
#include "platform/services/Animator.h"
#include "platform/services/Assets.h"
#include "platform/services/AudioSource.h"
#include "platform/services/Light.h"
#include "platform/services/MeshRenderer.h"

namespace bw {

class DriveCamera;
class RainDropEffect;

class GamePlay : public Script {
public:
    // Buses and their parts, by _index.
    ObjList Bus_Player;
    ObjList BusRain;
    ObjList BusCamera;
    List<CompRef<Animator>> BusDoors;
    ObjList BusMirrors;
    ObjList BusDriver;
    ObjList BusRoofPickTimeline;
    ObjList BusRoofDropTimeline;
    ObjList BusRoofGirls;
    List<CompRef<AudioListener>> BusAudioListener;
    List<CompRef<WaypointPath>> BusWaypoints;

    // Level content.
    ObjList Levels;
    ObjList Player_Position;
    ObjList Level_Positions;
    ObjList TimeLine;
    ObjList Parking;
    ObjList Arrows;
    ObjList Level_CheckPoints;
    ObjList Traffic;
    ObjList Peoples;
    ObjList Peoples_L3;
    ObjList Peoples_L4;
    List<CompRef<Animator>> Peoples_L5;
    List<CompRef<Animator>> Bus_Standing_L5;
    List<CompRef<Animator>> Bus_Standing1_L5;
    ObjList Animals;
    ObjList Animations;
    ObjList Others;
    ObjList Instructions;
    ObjList Bus_Sitting1;
    ObjList Bus_Sitting2;
    ObjList Bus_Sitting3;
    ObjList Bus_Sitting4;
    ObjList Bus_Sitting5;
    ObjList SitPersonsBus02;
    List<CompRef<PathFollower>> PickPersonsL1;
    List<CompRef<PathFollower>> PickPersonsL2;
    List<CompRef<PathFollower>> PickPersonsL3;
    List<CompRef<PathFollower>> PickPersonsL4;
    List<CompRef<PathFollower>> PickPersonsL5;

    // Single references.
    ObjRef Camera_Rig;
    ObjRef Controlles;
    ObjRef StartEngine;
    ObjRef Pause_Panel;
    ObjRef Complete_Panel;
    ObjRef L_Fail_Panel;
    ObjRef Loading;
    ObjRef Black_P;
    ObjRef DayButton;
    ObjRef DayImage;
    ObjRef RainButton;
    ObjRef RainImage;
    ObjRef ENV;
    List<CompRef<AudioSource>> GameAudios;
    CompRef<AudioSource> BusDoorSound;
    CompRef<MeshRenderer> Bus_body;
    MaterialRef Bus_Material1;
    List<MaterialRef> Skyboxes;
    CompRef<Light> Directional_Light;

    // State.
    bool Player1 = false;  // bus 0 is driven
    bool Player2 = false;  // bus 1 is driven
    bool Rainweather = false;

    void onCreate() override;
    void onStart() override;

    void Fuel_Filling();
    void GamePause();
    void Game_Resume();
    void Rain_Function();
    void Day_Function();
    void Returntonormaltime();
    void Restart();
    void Home_MainMenu_btn();
    void Next_Level();
    void Engine_OFF();
    void Engine_Start();
    void SteeringControl();
    void ScreenTouch();
    void Controlles_Function();
    void ChangeCamera();

    static void bind(Binder<GamePlay>& b);

    // Shared with the bus's stop sequences.
    DriveCamera& rig() const;
    RainDropEffect& rainDrops() const;
    // The bus being driven: Bus_Player[_index].
    GameObject& bus() const;
    // Stops the engine of Bus_Player[_index].
    void stopBusEngine() const;

private:
    void setUp();
    void endPendingPause();
    void rainSteps();
    void daySteps();
    void cameraSteps();

    Routine Level01();
    Routine Level02();
    Routine Level03();
    Routine Level04();
    Routine Level05();
    Routine Fuell();
    Routine Game_Pause();
    Routine Restart_Loading();
    Routine Loading_Home();
    Routine NextLevel_Loading();
    Routine MainMenu_Loading();
    Routine EngineStart();
    Routine Controles();

    // Intro terms (GamePlayIntros.cpp).
    void openDoors();
    void closeDoors();
    void handOver(long long timeline);
};

}  // namespace bw
