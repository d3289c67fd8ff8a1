// The ten stops of the mini-bus levels: at a middle stop the bus is placed
// at the stop, the doors open and the stop's walkers set off before driving
// resumes; at an end stop the engine stops and the level is completed:
// recorded as done, 500 paid and the level-complete panel shown.
#include "core/Ads.h"
#include "core/Cash.h"
#include "core/CrossSceneState.h"
#include "core/SaveKeys.h"
#include "core/SceneAccess.h"
#include "core/SceneTerms.h"
#include "minibus/MiniBusGamePlay.h"
#include "minibus/MiniBusPlayer.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

#include <fmt/format.h>

#include <cstdlib>

namespace bw {

namespace {

// The level-complete panel's cash text: a 5, then the value's digits, at
// least two of them, with a minus sign in front of a negative value (7 reads
// "507", 0 "500", -7 "-507").
std::string levelCoinsText(int value)
{
    // The value is widened before its sign is dropped, because the lowest int has no positive
    // counterpart in int.
    const long long magnitude = std::llabs(static_cast<long long>(value));
    return fmt::format("{}5{:02d}", value < 0 ? "-" : "", magnitude);
}

}  // namespace

// ---- terms --------------------------------------------------------------------

void Mini_Bus_Player::begin(int marker) const
{
    // Shared opening of the ten stops. The marker numbers run in pairs, the even one for a level's
    // middle stop and the odd one for its end stop: Level03 passes 4 and Level_03 passes 5. The
    // same number picks the stop's place in LevelPosition, so the two must be changed together.
    // The sounds are paused here, not stopped.
    MiniBusGamePlay& g = gp();
    hide(g.Controlls);
    for (int sound : {4, 6, 7, 8}) g.GamePlay_Sounds[sound]->pause();
    hide(g.Parkings[marker]);
}

void Mini_Bus_Player::driveOn() const
{
    // Counterpart of begin for a bus that is to move again: the controls come back and the body's
    // drag is cleared so that it does not hold the bus.
    show(gp().Controlls);
    body().drag = 0;
}

void Mini_Bus_Player::stopEngine() const
{
    componentOf<VehicleController>(gp().MiniPlayer, "VehicleController").stopEngine();
}

Routine Mini_Bus_Player::closeLevel()
{
    // Shared ending of the first three levels. Level_04 and Level_05 have their own scenes to
    // finish, so they hide the rain and stop the engine themselves and go straight to payOff.
    MiniBusGamePlay& g = gp();
    hide(g.Rain);
    stopEngine();
    co_await showFor(g.BPanel, 2);
    co_await payOff(false);
}

Routine Mini_Bus_Player::payOff(bool soundBeforePanel)
{
    // The loading screen goes up before the interstitial is asked for and stays until completion
    // hides it, so it covers both waits. The flag is handed on to completion unchanged.
    MiniBusGamePlay& g = gp();
    show(g.Loading);
    co_await wait(2);
    withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(0.5);
    completion(soundBeforePanel);
}

void Mini_Bus_Player::completion(bool soundBeforePanel)
{
    // The flag settles just the order of two steps; either way the panel ends up shown and sound 9
    // stopped. Level_05 passes true, the other levels false.
    MiniBusGamePlay& g = gp();
    if (soundBeforePanel) {
        g.GamePlay_Sounds[9]->stop();
        show(g.CompletePanel);
    } else {
        show(g.CompletePanel);
        g.GamePlay_Sounds[9]->stop();
    }
    // Hidden after the complete panel is up, so the scene does not show between the two.
    hide(g.Loading);

    // The level just completed; the menu reads these keys for its mini-bus level buttons.
    prefs().setInt(prefKey(keys::LevelsCity, CrossSceneState::LevelNo), 1);
    // This text is built from getcoins, while the payment below is a fixed 500; a getcoins of 0
    // reads "500".
    Coins->setText(levelCoinsText(getcoins));
    // Read once, before the payment: a player with 1200 sees 1200 on the panel, and the 500 is
    // added to that same figure for the store.
    const int balance = prefs().getInt(keys::Total_Cash, 0);
    Comp_Level_Coins->setText(std::to_string(balance));
    prefs().setInt(keys::Total_Cash, cashAfter(balance, 500));

    withAds([](AdsManager& a) {
        a.showRectangleBannerBottomLeft();
        a.showBannerTopLeft();
    });
}

// ---- middle stops ---------------------------------------------------------------

Routine Mini_Bus_Player::Level01()
{
    MiniBusGamePlay& g = gp();
    begin(0);
    co_await wait(1);

    co_await showFor(g.BPanel, 2);
    g.cutSceneOn(1);
    pose(g.MiniPlayer, g.LevelPosition[0]);
    co_await wait(3);

    co_await g.doorsAndWalk(g.MiniBus_P2_L1, "AnimationMid", 6);

    g.closeDoors();
    co_await wait(2);

    // The door flags are set by hand on Animations[0] here; the other middle stops call shutDoors
    // at this point.
    g.Animations[0]->setBool("Close", true);
    g.Animations[0]->setBool("Door_Close", false);
    g.cutSceneOff(1);
    driveOn();
    // Marker 1 is the one Level_01 hides in its begin, so showing it sends the player on to the
    // end stop. The other middle stops show their own number plus one in the same way.
    show(g.Parkings[1]);
    g.GamePlay_Sounds[2]->play();
}

Routine Mini_Bus_Player::Level02()
{
    MiniBusGamePlay& g = gp();
    begin(2);
    co_await wait(1);

    g.cutSceneOn(1);
    pose(g.MiniPlayer, g.LevelPosition[2]);
    co_await wait(3);

    // Awaited, so the doors are not closed until this step has finished.
    co_await g.doorsAndWalk(g.MiniBus_P2_L2, "L2_Mid_Walk", 6);

    g.closeDoors();
    co_await wait(2);

    g.shutDoors();
    g.cutSceneOff(1);
    driveOn();
    show(g.Parkings[3]);
}

Routine Mini_Bus_Player::Level03()
{
    MiniBusGamePlay& g = gp();
    begin(4);
    hide(g.Arrows[2]);
    co_await wait(0.5);

    // The number given to cutSceneOn has to come back in cutSceneOff, here 7 where the other
    // middle stops use 1.
    g.cutSceneOn(7);
    pose(g.MiniPlayer, g.LevelPosition[4]);
    co_await wait(5);

    g.openDoors();
    // Not awaited: the walkers are set off and the wait of 13 after it is what holds the doors
    // open for them.
    walk(g.MiniBus_P_L3, "L3_Mid_Walk");
    co_await wait(13);

    g.closeDoors();
    co_await wait(2);

    g.shutDoors();
    co_await showFor(g.BPanel, 2);

    // The bus waits here with its engine to be started again: no drive on.
    pose(g.MiniPlayer, g.LevelPosition[10]);
    g.cutSceneOff(7);
    show(g.Instructions[2]);
    show(g.Parkings[5]);
    show(g.Arrows[3]);
    g.GamePlay_Sounds[2]->play();
    show(g.ChackPoints[3]);
}

Routine Mini_Bus_Player::Level04()
{
    MiniBusGamePlay& g = gp();
    begin(6);
    co_await wait(0.5);

    g.cutSceneOn(1);
    pose(g.MiniPlayer, g.LevelPosition[6]);
    co_await wait(3);

    co_await g.doorsAndWalk(g.MiniBus_P_L4, "L4_Mid_Walk", 10);

    g.closeDoors();
    co_await wait(2);

    g.shutDoors();
    co_await showFor(g.BPanel, 2);

    show(g.Parkings[7]);
    // The two steps of driveOn are spread around the end of the cut scene here: drag first,
    // controls after it.
    body().drag = 0;
    g.cutSceneOff(1);
    show(g.Controlls);
    hide(g.OtherPeoples[20]);
}

Routine Mini_Bus_Player::Level05()
{
    MiniBusGamePlay& g = gp();
    begin(8);
    co_await wait(0.5);

    g.cutSceneOn(1);
    pose(g.MiniPlayer, g.LevelPosition[8]);
    co_await wait(3);

    g.openDoors();
    co_await wait(2);

    // The walkers set off one by one.
    for (const auto& walker : g.MiniBus_P_L5) {
        walk(walker, "L5_Mid_Walk");
        co_await wait(0.5);
    }
    // Counted from half a unit after the last walker set off, so the doors stay open longer with
    // more walkers: four of them add 2 to this 10.
    co_await wait(10);

    g.closeDoors();
    co_await wait(2);

    g.shutDoors();
    g.cutSceneOff(1);
    driveOn();
    show(g.Parkings[9]);
}

// ---- end stops -------------------------------------------------------------------

Routine Mini_Bus_Player::Level_01()
{
    MiniBusGamePlay& g = gp();
    begin(1);
    co_await wait(1);

    co_await showFor(g.BPanel, 2);
    hide(g.Animals[1]);
    show(g.Animals[2]);
    // The new timeline is shown before timeline 3 is hidden further down, with no wait between
    // them, so both changes fall in the same step.
    show(g.TimeLine[4]);
    g.cutSceneOn(1);
    hide(g.OtherPeoples[0]);
    show(g.OtherPeoples[1]);
    pose(g.MiniPlayer, g.LevelPosition[1]);
    hide(g.TimeLine[3]);
    co_await wait(3);

    co_await g.doorsAndWalk(g.MiniBus_P_Stand_L1, "End_Walk", 3);

    hide(g.Animals[2]);
    show(g.Animals[3]);
    hide(g.TimeLine[4]);
    show(g.TimeLine[5]);
    co_await wait(3);

    co_await closeLevel();
}

Routine Mini_Bus_Player::Level_02()
{
    // The plain form of an end stop: one group of people is swapped for another, the passengers
    // walk, and closeLevel does the rest. Level_03 follows the same steps with its own indices.
    MiniBusGamePlay& g = gp();
    begin(3);
    co_await wait(1);

    g.cutSceneOn(1);
    hide(g.OtherPeoples[6]);
    show(g.OtherPeoples[7]);
    pose(g.MiniPlayer, g.LevelPosition[3]);
    co_await wait(3);

    co_await g.doorsAndWalk(g.MiniBus_P_Stand_L2, "L2_End_Walk", 6);

    co_await closeLevel();
}

Routine Mini_Bus_Player::Level_03()
{
    MiniBusGamePlay& g = gp();
    begin(5);
    co_await wait(0.5);

    g.cutSceneOn(1);
    hide(g.OtherPeoples[13]);
    show(g.OtherPeoples[14]);
    pose(g.MiniPlayer, g.LevelPosition[5]);
    co_await wait(3);

    co_await g.doorsAndWalk(g.MiniBus_P_Stand_L3, "L3_End_Walk", 8);

    co_await closeLevel();
}

Routine Mini_Bus_Player::Level_04()
{
    MiniBusGamePlay& g = gp();
    begin(7);
    hide(g.Arrows[4]);
    co_await wait(0.5);

    co_await showFor(g.BPanel, 2);
    g.cutSceneOn(1);
    // begin has just paused this sound; it plays again for the walk and is paused once more behind
    // the panel below.
    g.GamePlay_Sounds[4]->play();
    pose(g.MiniPlayer, g.LevelPosition[7]);
    hide(g.OtherPeoples[15]);
    show(g.OtherPeoples[16]);
    co_await wait(3);

    co_await g.doorsAndWalk(g.MiniBus_P_Stand_L4, "L4_End_Walk", 4);

    // Shown and hidden by hand instead of with showFor, because the scene is changed halfway
    // through: the panel stays up for two waits of 1 with the swaps made between and after them.
    show(g.BPanel);
    co_await wait(1);

    show(g.OtherPeoples[25]);
    show(g.TimeLine[14]);
    g.GamePlay_Sounds[4]->pause();
    co_await wait(1);

    hide(g.BPanel);
    hide(g.OtherPeoples[16]);
    hide(g.TimeLine[1]);
    // Timeline 14 has already run for 1 behind the panel, so it gets 12 before the level is wound
    // up.
    co_await wait(11);

    hide(g.OtherObjects[0]);
    hide(g.Rain);
    stopEngine();
    co_await showFor(g.BPanel, 2);
    hide(g.TimeLine[14]);
    show(g.Camera_Rig);

    co_await payOff(false);
}

Routine Mini_Bus_Player::Level_05()
{
    MiniBusGamePlay& g = gp();
    begin(9);
    co_await wait(0.5);

    co_await showFor(g.BPanel, 2);
    hide(g.OtherPeoples, {19, 20});
    // This level turns the camera rig off and two timelines on itself, where the other end stops
    // call cutSceneOn(1).
    hide(g.Camera_Rig);
    show(g.TimeLine, {10, 11});
    pose(g.MiniPlayer, g.LevelPosition[9]);
    hide(g.OtherPeoples[17]);
    show(g.OtherPeoples[18]);
    co_await wait(3);

    co_await g.doorsAndWalk(g.MiniBus_P_Stand_L5, "L5_End_Walk", 10);

    // The doors shut with "Door_Open" left set.
    hide(g.OtherPeoples[18]);
    show(g.OtherPeoples[21]);
    g.shutDoors();
    stopEngine();
    hide(g.OtherObjects[0]);
    // The engine is already off and the doors shut, so the bus stands still through this long
    // wait.
    co_await wait(23);

    hide(g.Rain);
    co_await showFor(g.BPanel, 2);

    co_await payOff(true);
}

}  // namespace bw
