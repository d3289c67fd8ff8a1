// The intros of the five mini-bus levels: a timeline plays while the driving
// camera is hidden, passengers board or aircraft fly over, and a black fade
// hands over to the driving state. The skip button shows while they run.
#include "minibus/MiniBusGamePlay.h"

#include "core/SceneTerms.h"

namespace bw {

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
    walk(OtherPeoples[10], "Host_Walk");
    co_await wait(1);

    closeDoors();
    co_await wait(2);

    show(Animals[0]);
    show(OtherPeoples[4]);
    hide(OtherPeoples[10]);
    shutDoors();
    co_await wait(10);

    hide(Animals[4]);
    co_await showFor(BPanel, 2);

    drivingState(0, DrivingFrom::Intro);
}

Routine MiniBusGamePlay::Level02()
{
    show(GameButtons[2]);
    show(TimeLine[2]);
    show(OtherPeoples[2]);
    co_await wait(47);

    co_await doorsAndWalk(MiniBus_P_L2, "L2_Start_Walk", 12);

    closeDoors();
    co_await wait(2);

    shutDoors();
    co_await showFor(BPanel, 2);

    drivingState(1, DrivingFrom::Intro);
}

Routine MiniBusGamePlay::Level03()
{
    show(GameButtons[2]);
    show(TimeLine[6]);
    show(OtherPeoples[2]);
    co_await wait(29);

    walk(MiniBus_Plane_L3, "AirPlaneL3");
    co_await wait(18);

    co_await showFor(BPanel, 2);

    drivingState(2, DrivingFrom::Intro);
}

Routine MiniBusGamePlay::Level04()
{
    show(GameButtons[2]);
    show(TimeLine[8]);
    co_await wait(31);

    co_await showFor(BPanel, 2);

    hide(OtherPeoples[24]);
    show(OtherPeoples, {22, 23});
    hide(TimeLine[8]);
    show(TimeLine, {12, 13});
    co_await wait(1.3);

    show(OtherObjects, {0, 1});
    co_await wait(14);

    co_await showFor(BPanel, 2);

    drivingState(3, DrivingFrom::Intro);
}

Routine MiniBusGamePlay::Level05()
{
    show(GameButtons[2]);
    show(TimeLine[9]);
    show(OtherPeoples[2]);
    co_await wait(9);

    co_await showFor(BPanel, 2);

    drivingState(4, DrivingFrom::Intro);
}

}  // namespace bw
