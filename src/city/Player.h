#pragma once
// The trigger handler on the root of each city bus (Player.cpp; the stop
// sequences in PlayerStops.cpp). Volumes along the
// route carry tags; entering one passes a checkpoint, retunes the bus's
// power, starts an animal or pedestrian event, fails the level or starts
// one of the twelve stop sequences (boarding, events, and the final stop
// that pays the level's reward).
//
// What the scene gives: one Player on each Bus_Player root, next to the
// bus's VehicleController and Rigidbody.
//   GamePlay_Ref        the scene's GamePlay (required)
//   BusSittingPersons   this bus's seated-passenger group (required on every bus)
//   Drop_CharactersL1..L4, Drop_CharactersL5_1, Drop_CharactersL5_2
//                       bus 1's passengers who get off (each with an Animator bool "Walk"
//                       and "Idle", and a PathFollower, on the object); may be empty elsewhere
//   Pick_PersonsL3_2    bus 1's second-stop walkers of level 2 (PathFollower objects)
//   Bus02WaypointsL3_2  their path to bus 1's door (WaypointPath), needed on bus 1
//   Comp_Level_Coins, Coins   texts of the level-complete panel (required)
// Volume tags it reacts to: "Check_Point" (children 0 pending, 1 passed),
// "Increase_Torque", "Increase_Torques", "Decrease_Torque", "Decrease_Torque2",
// "Torque1000", "Torque800", "Fail_Level", "Elephant", "Goat_run", "Lion_Tag",
// "Girl_Run", "Girl" (the girl object itself, with an Animator bool "Fall"), and the
// stop volumes "LevelOne", "Level_One", "Level_Two", "Level_Two2", "LevelTwo",
// "Level_Three_Animation", "Level_Three", "LevelThree", "Level_Four", "LevelFour",
// "Level_Five", "LevelFive".
#include "core/SceneTerms.h"
#include "platform/paths/PathFollower.h"
#include "platform/paths/WaypointPath.h"
#include "platform/runtime/Script.h"
#include "platform/ui/Text.h"

#include <span>

namespace bw {

class GamePlay;
class Rigidbody;

class Player : public Script {
public:
    CompRef<GamePlay> GamePlay_Ref;
    ObjRef Girl;  // the pedestrian of the last "Girl" volume entered

    ObjRef BusSittingPersons;
    ObjList Drop_CharactersL1;
    ObjList Drop_CharactersL2;
    ObjList Drop_CharactersL3;
    ObjList Drop_CharactersL4;
    ObjList Drop_CharactersL5_1;
    ObjList Drop_CharactersL5_2;
    List<CompRef<PathFollower>> Pick_PersonsL3_2;
    CompRef<WaypointPath> Bus02WaypointsL3_2;
    CompRef<Text> Comp_Level_Coins;
    CompRef<Text> Coins;

    void onTriggerEnter(TriggerShape& other) override;

    static void bind(Binder<Player>& b);

    // The rows in the order they are tested on every entry (see enterVolume).
    using TriggerRow = bw::TriggerRow<Player>;
    static std::span<const TriggerRow> triggerTable();

private:
    GamePlay& gp() const { return GamePlay_Ref.get(); }
    Rigidbody& body() const;
    void setPower(double torque, double maxSpeed);
    static void torqueZone(Player& p, GameObject& volume);

    Routine L_Fail();
    Routine Goat();
    Routine Girll_Run();
    Routine GirlFall();

    Routine Level_01();
    Routine Level01();
    Routine Level_02();
    Routine Level_2();
    Routine Level02();
    Routine Level03_Animation();
    Routine Level_03();
    Routine Level03();
    Routine Level_04();
    Routine Level04();
    Routine Level_05();
    Routine Level05();

    // Stop-sequence terms.
    void quiet(std::initializer_list<int> audios);
    void busCameraOn();
    void timelineOn(long long k);
    void handBack();
    bool busPresent(int bus) const;
    // Shows every passenger of the set and walks each with "Walk".
    void showAndWalk(const ObjList& passengers);
    // The shared end of the five final stops: the level content goes, then,
    // after the waits between them, the panel with the reward.
    Routine completeLevel(int k, bool trafficToo, bool lastLevel);
    Routine stopUnderCover(bool busCameraToo, bool trafficToo);
};

}  // namespace bw
