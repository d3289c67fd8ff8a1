// The five level intros of the city-bus controller (Level01 to Level05) and
// their terms: open and close the doors, hand the bus over to the player.
#include "city/GamePlay.h"
#include "core/SceneTerms.h"
#include "platform/runtime/FailureEndsStep.h"

namespace bw {

// Plays the timed opening of a level and ends by giving the bus to the player. An intro shows its
// TimeLine object and uses Black_P between scenes; the four boarding intros then open the doors,
// start the walkers and close the doors again. All five finish through handOver. Only the waits
// keep boarding and door closing in step, so a longer walk needs a longer wait before closeDoors.
// Bus parts are picked by CrossSceneState::_index, so one intro serves whichever bus is driven.
void GamePlay::openDoors()
{
    BusDoors[CrossSceneState::_index]->setTrigger("Open");
    BusDoorSound->play();
}

void GamePlay::closeDoors()
{
    BusDoorSound->play();
    BusDoors[CrossSceneState::_index]->setTrigger("Close");
    // Clears an Open that is still pending, so it cannot reopen the doors after Close. Close
    // itself stays set here; each boarding intro resets it after a further wait.
    BusDoors[CrossSceneState::_index]->resetTrigger("Open");
}

// The argument is an index into TimeLine, not a level number: the intros pass 0, 2, 4, 6 and 8, so
// the intro of Levels[3] passes 6.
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
    co_await showFor(Black_P, 2);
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
    // The door path depends on the bus, so it must be set before walkFrom starts the people below.
    for (auto& walker : PickPersonsL2) walker->path = BusWaypoints[index];
    co_await wait(2);

    show(BusRoofPickTimeline[index]);
    co_await wait(1);

    hide(Black_P);
    // Six seated models go, matching the six walkers started below; counting starts at 1 because
    // entry 0 is unused.
    for (int i = 1; i <= 6; ++i) hide(Bus_Sitting2[i]);
    co_await wait(2);

    openDoors();
    co_await wait(2.5);

    walkFrom(Peoples, 15,
             {"Good_Boy", "Cheap_Officer", "Gooda_Baba", "Girl_14_Walk", "Girl_13_Walk",
              "Man_13_Walk"}, walkInChildren);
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
    // Reset only after the wait that follows closeDoors, so the Close is taken first and none is
    // left over for the next opening.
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

    co_await showFor(Black_P, 2);
    show(Peoples[34]);
    co_await wait(3);

    show(Black_P);
    for (auto& walker : PickPersonsL3) walker->path = BusWaypoints[index];
    co_await wait(2);

    hide(Black_P);
    openDoors();
    co_await wait(2);

    walkFrom(Peoples_L3, 0,
             {"Smart_Girl_L3", "Pencil_lady_L3", "T-Pose_L3", "Brown_Eyes_Girl_L3", "Cute_lady_L3",
              "Cheap_Officer_L3", "Gooda_Baba_L3", "Girl_14_L3"}, walkInChildren);
    co_await wait(13);

    closeDoors();
    co_await wait(2);

    BusDoors[index]->resetTrigger("Close");
    co_await showFor(Black_P, 2);
    handOver(4);
    show(Arrows[3]);
    show(Level_CheckPoints[2]);
    show(Peoples[34]);
}

Routine GamePlay::Level04()
{
    const int index = CrossSceneState::_index;
    show(TimeLine[6]);
    show(Peoples[34]);
    co_await wait(3);

    co_await showFor(Black_P, 2);
    co_await wait(4);

    co_await showFor(Black_P, 2);
    openDoors();
    for (auto& walker : PickPersonsL4) walker->path = BusWaypoints[index];
    co_await wait(2);

    walkFrom(Peoples_L4, 9,
             {"Man_11", "Girl_13", "T-Pose", "Brown_Eyes_Gir", "Pencil_lady", "Smart_Girl", "Man_12", "Girl_14"});
    co_await wait(10);

    show(Traffic[3]);
    closeDoors();
    co_await wait(3);

    BusDoors[index]->resetTrigger("Close");
    co_await showFor(Black_P, 2);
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
    // Nothing in this intro turns the light on again, so the drive starts without it.
    Directional_Light->setEnabled(false);
    show(TimeLine[8]);
    co_await wait(2);

    co_await showFor(Black_P, 2);
    co_await wait(4);

    show(Black_P);
    for (auto& walker : PickPersonsL5) walker->path = BusWaypoints[index];
    co_await wait(2);

    hide(Black_P);
    // The traffic pair is switched this way for the boarding scene only and is switched back
    // before handOver.
    show(Traffic[0]);
    hide(Traffic[1]);
    openDoors();
    co_await wait(2);

    // A failing passenger ends the loop; the intro goes on with its wait.
    failureEndsStepSilently([&] { walk(Peoples_L5, "Animator_L5"); });
    co_await wait(11);

    closeDoors();
    co_await wait(3);

    BusDoors[index]->resetTrigger("Close");
    co_await showFor(Black_P, 2);
    hide(Traffic[0]);
    show(Traffic[1]);
    handOver(8);
    show(Arrows[5]);
    show(Level_CheckPoints[4]);
    show(Parking[8]);
}

}  // namespace bw
