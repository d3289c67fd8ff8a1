#pragma once
// The mini-bus level controller of scene "Mini_Bus_GamePlay": five levels
// with one mini bus. At start it tunes rendering to the device's memory,
// sets the banners, activates Levels[LevelNo], places the bus and runs the
// level's intro (Level01 to Level05). Then it is the buttons' operations:
// skip intro, weather, pause and resume, the four transitions, engine,
// control scheme and camera view. The bus's Mini_Bus_Player and the seating
// trigger work on its lists through a reference to it.
//
// What the scene gives (one MiniBusGamePlay in the scene; indices as used):
//   Camera_Rig       DriveCamera rig; its child camera carries Camera and RainDropEffect
//   Controlls, StartEngine, StartEngine2, Loading, PausePanel, CompletePanel, BPanel, Rain,
//   MiniPlayer (VehicleController, Rigidbody, Mini_Bus_Player), ENV     all required
//   Levels[0..4], PlayerPosition[0..4]      level roots and start poses
//   TimeLine[0..14]   SequencePlayer objects: [0] intro L0, [1] stop cut-scene, [2] intro L1,
//                     [3] L0 driving, [4],[5] end L0, [6] intro L2, [7] middle L2,
//                     [8] intro L3 first part, [9] intro L4, [10],[11] end L4,
//                     [12],[13] intro L3 second part, [14] end L3
//   LevelPosition[0..10]  stop poses: [2k] middle and [2k+1] end of level k, but level 2's
//                     end is [5] and [10] is where level 2 resumes after its middle stop
//   Animations[0]    the door animator (bools "Door_Open", "Door_Close", "Close")
//   Arrows[0..5], ChackPoints[0..5]   [0] L0, [1] L1, [2] L2 before, [3] L2 after its
//                     middle stop, [4] L3, [5] L4
//   Parkings[0..9]   [2k] middle and [2k+1] end stop marker of level k
//   Animals[0..4], GameButtons[0..2] ([2] skip), Instructions[0..4] ([0] L1, [1] L2,
//   [2] L2 after its middle stop, [3] L4, [4] L3), OtherPeoples[0..37],
//   AciveSounds[0..2], OtherObjects[0..5]
//   MiniBus_Sit_L1..L5   seated models per level, index 0 unused (L1 needs [1..5], L2 [1..8])
//   walker animators, each with a PathFollower on its object: MiniBus_P_L1, MiniBus_P2_L1,
//   MiniBus_P_L2, MiniBus_P2_L2, MiniBus_Plane_L3, MiniBus_P_L3, MiniBus_P_L4, MiniBus_P_L5,
//   MiniBus_P_Stand_L1..L5
//   GamePlay_Sounds[0..9] (AudioSource): [0] doors, [2] drive on, [3] engine start,
//   [4] engine running, [6] second engine, [7], [8] paused at stops, [9] stopped at completion
//   DirectionLight (Light), Skybox_MaterialsRain, Skybox_MaterialsEvening, Skybox_MaterialDay
//   Gate, Traffic: kept for the scene, used by no operation
// Buttons call: SkipBtn, Rain_Function, Evening_Function, Day_Function, GamePause,
// Game_Resume, Restart, Home_MainMenu_btn, Next_Level, SteeringControl, ScreenTouch,
// Engine_OFF, Engine_Start, ChangeCamera.
#include "platform/runtime/Script.h"
#include "platform/services/Animator.h"
#include "platform/services/Assets.h"
#include "platform/services/AudioSource.h"
#include "platform/services/Light.h"

#include <string_view>

namespace bw {

class DriveCamera;

class MiniBusGamePlay : public Script {
public:
    using Walkers = List<CompRef<Animator>>;

    ObjRef Camera_Rig;
    ObjRef Controlls;
    ObjRef MiniPlayer;
    ObjRef StartEngine;
    ObjRef StartEngine2;
    ObjRef Loading;
    ObjRef PausePanel;
    ObjRef CompletePanel;
    ObjRef BPanel;
    ObjRef Gate;
    ObjRef Rain;
    ObjList Levels;
    ObjList PlayerPosition;
    ObjList TimeLine;
    ObjList LevelPosition;
    Walkers Animations;
    ObjList Arrows;
    ObjList Parkings;
    ObjList ChackPoints;
    ObjList Animals;
    ObjList GameButtons;
    ObjList Instructions;
    ObjList Traffic;
    ObjList OtherPeoples;
    ObjList AciveSounds;
    ObjList OtherObjects;
    ObjList MiniBus_Sit_L1;
    ObjList MiniBus_Sit_L2;
    ObjList MiniBus_Sit_L3;
    ObjList MiniBus_Sit_L4;
    ObjList MiniBus_Sit_L5;
    Walkers MiniBus_P_Stand_L1;
    Walkers MiniBus_P_Stand_L2;
    Walkers MiniBus_P_Stand_L3;
    Walkers MiniBus_P_Stand_L4;
    Walkers MiniBus_P_Stand_L5;
    Walkers MiniBus_P_L1;
    Walkers MiniBus_P2_L1;
    Walkers MiniBus_P_L2;
    Walkers MiniBus_P2_L2;
    Walkers MiniBus_Plane_L3;
    Walkers MiniBus_P_L3;
    Walkers MiniBus_P_L4;
    Walkers MiniBus_P_L5;
    List<CompRef<AudioSource>> GamePlay_Sounds;
    ObjRef ENV;
    CompRef<Light> DirectionLight;
    MaterialRef Skybox_MaterialsRain;
    MaterialRef Skybox_MaterialsEvening;
    MaterialRef Skybox_MaterialDay;

    void onCreate() override;
    void onStart() override;

    void SkipBtn();
    void Rain_Function();
    void Evening_Function();
    void Day_Function();
    void GamePause();
    void Game_Resume();
    void Restart();
    void Home_MainMenu_btn();
    void Next_Level();
    void SteeringControl();
    void ScreenTouch();
    void Engine_OFF();
    void Engine_Start();
    void ChangeCamera();

    static void bind(Binder<MiniBusGamePlay>& b);

    // The seated-passenger models of level k (0..4), index 0 unused.
    ObjList& seats(int level);

    // Terms the intros and the stop sequences share (besides core/SceneTerms.h).
    // Open doors: "Door_Open" true and the door sound.
    void openDoors() const;
    // Close doors: "Door_Open" false, "Door_Close" true and the door sound.
    void closeDoors() const;
    // Shut doors: "Door_Close" false, "Close" true.
    void shutDoors() const;
    // The driving camera hidden and the timeline shown, and the reverse.
    void cutSceneOn(int timeline) const;
    void cutSceneOff(int timeline) const;
    // Doors open, wait 2, the walkers set off, wait seconds.
    Routine doorsAndWalk(const Walkers& walkers, std::string_view boolName, double seconds);

    // How a level reaches its driving state: at the end of its intro, or at once by SkipBtn.
    enum class DrivingFrom { Intro, Skip };
    // The driving state of level 0..4 (others: none), with what the skip does differently beside it.
    void drivingState(int level, DrivingFrom from);

private:
    void endPendingPause();
    void cameraSteps();

    Routine Level01();
    Routine Level02();
    Routine Level03();
    Routine Level04();
    Routine Level05();
    Routine Game_Pause();
    Routine Restart_Loading();
    Routine Loading_Home();
    Routine NextLevel_Loading();
    Routine MainMenu_Loading();
    Routine EngineStart();
};

}  // namespace bw
