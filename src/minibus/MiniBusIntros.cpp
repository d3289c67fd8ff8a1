// The intros of the five mini-bus levels: a timeline plays while the driving
// camera is hidden, passengers board or aircraft fly over, and a black fade
// hands over to the driving state. The skip button shows while they run.
#include "minibus/MiniBusGamePlay.h"

#include "core/SceneAccess.h"
#include "platform/paths/PathFollower.h"

namespace bw {

// The waits add up to 53 seconds: 25, then 2 and 11 inside doorsAndWalk, then 1, 2, 10 and the
// fade's 2. They are fixed times, not signals from the timeline, so a timeline of another length
// needs new numbers here.
Routine MiniBusGamePlay::Level01()
{
    show(GameButtons[2]);
    show(TimeLine[0]);
    show(OtherPeoples[4]);
    show(Animals[0]);
    co_await wait(25);

    show(OtherPeoples[2]);
    hide(OtherPeoples, {3, 9});
    show(OtherPeoples[10]);
    co_await doorsAndWalk(MiniBus_P_L1, "Animator_SL1", 11);

    // The host walks off after the passengers.
    componentOf<Animator>(OtherPeoples[10], "Animator").setBool("Host_Walk", true);
    // The same pair that walk sets for each passenger: the bool picks the animation, the follower
    // moves the object along its path.
    componentOf<PathFollower>(OtherPeoples[10], "PathFollower").setEnabled(true);
    co_await wait(1);

    doorClose();
    co_await wait(2);

    show(Animals[0]);
    show(OtherPeoples[4]);
    hide(OtherPeoples[10]);
    // Must come after doorClose, since it clears the "Door_Close" bool that doorClose set.
    doorShut();
    co_await wait(10);

    hide(Animals[4]);
    co_await blackFade(2);

    // From here the swap to driving runs in one go without a wait, after blackFade has already
    // hidden BPanel again.
    hide(OtherPeoples[5]);
    hide(TimeLine[0]);
    show(Camera_Rig);
    show(StartEngine);
    show(Parkings[0]);
    hide(OtherPeoples[4]);
    show(OtherPeoples[8]);
    hide(Animals[0]);
    show(Animals[1]);
    show(TimeLine[3]);
    show(Arrows[0]);
    show(ChackPoints[0]);
    hide(GameButtons[2]);
}

Routine MiniBusGamePlay::Level02()
{
    show(GameButtons[2]);
    show(TimeLine[2]);
    show(OtherPeoples[2]);
    co_await wait(47);

    co_await doorsAndWalk(MiniBus_P_L2, "L2_Start_Walk", 12);

    doorClose();
    co_await wait(2);

    // The 2 seconds since doorClose keep "Door_Close" true for a while before it is cleared here.
    doorShut();
    co_await blackFade(2);

    show(Instructions[0]);
    hide(TimeLine[2]);
    show(Camera_Rig);
    show(Parkings[2]);
    show(Arrows[1]);
    show(ChackPoints[1]);
    hide(GameButtons[2]);
}

Routine MiniBusGamePlay::Level03()
{
    show(GameButtons[2]);
    show(TimeLine[6]);
    show(OtherPeoples[2]);
    co_await wait(29);

    // No doors in this intro: the walkers here are the aircraft, set off 29 seconds in and given
    // 18 seconds before the fade.
    walk(MiniBus_Plane_L3, "AirPlaneL3");
    co_await wait(18);

    co_await blackFade(2);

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
}

Routine MiniBusGamePlay::Level04()
{
    show(GameButtons[2]);
    show(TimeLine[8]);
    co_await wait(31);

    co_await blackFade(2);

    hide(OtherPeoples[24]);
    show(OtherPeoples, {22, 23});
    hide(TimeLine[8]);
    // The second part starts only after the first timeline is hidden, and both of its objects run
    // together until the second fade.
    show(TimeLine, {12, 13});
    co_await wait(1.3);

    show(OtherObjects, {0, 1});
    co_await wait(14);

    co_await blackFade(2);

    hide(TimeLine, {12, 13});
    show(Camera_Rig);
    show(Instructions[4]);
    show(Parkings[6]);
    // Arrow and checkpoint indices run one ahead of the level index from here on, because level 2
    // uses both [2] and [3].
    show(Arrows[4]);
    hide(OtherPeoples, {22, 23});
    hide(OtherObjects[2]);
    show(ChackPoints[4]);
    show(OtherPeoples[2]);
    hide(GameButtons[2]);
}

// The shortest intro, 9 seconds and a 2 second fade, with no walkers and no doors.
Routine MiniBusGamePlay::Level05()
{
    show(GameButtons[2]);
    show(TimeLine[9]);
    show(OtherPeoples[2]);
    co_await wait(9);

    co_await blackFade(2);

    hide(TimeLine[9]);
    show(Camera_Rig);
    show(Instructions[3]);
    show(Parkings[8]);
    show(Arrows[5]);
    show(OtherPeoples[3]);
    show(ChackPoints[5]);
    hide(GameButtons[2]);
}

}  // namespace bw
