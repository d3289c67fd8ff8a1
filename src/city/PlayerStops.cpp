// The twelve stop sequences of the city bus (boarding, event and final
// stops), the terms they share, and the completion that pays a level's reward.
#include "city/GamePlay.h"
#include "city/Player.h"
#include "core/Ads.h"
#include "core/Cash.h"
#include "core/CrossSceneState.h"
#include "core/SaveKeys.h"
#include "core/SceneTerms.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/FailureEndsStep.h"
#include "platform/services/Audio.h"

#include <string>

namespace bw {

// ---- stop-sequence terms -----------------------------------------------------------

void Player::quiet(std::initializer_list<int> audios)
{
    // The sources paused here are not resumed by handBack, and the controls stay hidden until it
    // runs. Callers choose the list, so a stop that leaves out 5 does not touch that source.
    hide(gp().Controlles);
    for (int i : audios) gp().GameAudios[i]->pause();
}

// handBack later restores the listener and the camera rig but leaves this bus camera on, so a stop
// that returns to driving must hide BusCamera itself.
void Player::busCameraOn()
{
    show(gp().BusCamera[busIndex()]);
    gp().BusAudioListener[busIndex()]->setEnabled(false);
    hide(gp().Camera_Rig);
}

// The timeline counterpart of busCameraOn. The caller has to hide TimeLine[k] when its scene is
// over, because handBack is not told which timeline ran.
void Player::timelineOn(long long k)
{
    show(gp().TimeLine[k]);
    gp().BusAudioListener[busIndex()]->setEnabled(false);
    hide(gp().Camera_Rig);
}

// Restores what quiet, busCameraOn and timelineOn hid or disabled, but not the paused sounds, and
// zeroes the body's drag whatever it was. Stops that return to driving call it; the final stops
// end in completeLevel instead.
void Player::handBack()
{
    show(gp().Camera_Rig);
    gp().BusAudioListener[busIndex()]->setEnabled(true);
    show(gp().Controlles);
    body().drag = 0;
}

// Asks the scene and not busIndex: a bus under an inactive parent counts as absent, and nothing
// here makes the answers for bus 0 and bus 1 exclude each other.
bool Player::busPresent(int bus) const
{
    return gp().Bus_Player[bus]->activeInHierarchy();
}

// These passengers share the one bool "Walk", so a whole list can be started in a loop without a
// name for each.
void Player::showAndWalk(const ObjList& passengers)
{
    for (ObjRef d : passengers) {
        show(d);
        walk(d, "Walk");
    }
}

// ---- level 0 -------------------------------------------------------------------

Routine Player::Level_01()
{
    GamePlay& g = gp();
    quiet({2, 3, 4, 5});
    hide(g.Parking[0]);
    co_await showFor(g.Black_P, 2);
    pose(g.bus(), g.Level_Positions[0]);
    co_await wait(0.1);

    busCameraOn();
    // The paths are set to the current bus's waypoints before walkFrom starts the passengers
    // below, so that they head for the bus in use.
    for (auto& walker : g.PickPersonsL1) walker->path = g.BusWaypoints[busIndex()];
    co_await wait(3);

    show(g.Traffic[0]);
    hide(g.Traffic[1]);
    co_await wait(2);

    walkFrom(g.Peoples, 0,
             {"Man_11_Walk", "Man_12_Walk", "Man_13_Walk", "Girl_12_Walk_BriefCase", "Girl_13_Walk", "Girl_14_Walk"});
    // Boarding is timed, not counted: after 16 seconds the stop goes on however many were seated.
    // From the end of the cover to handBack the waits add up to 0.1 + 3 + 2 + 16 = 21.1 seconds,
    // so longer walks need a longer wait here.
    co_await wait(16);

    hide(g.Traffic[0]);
    show(g.Traffic[1]);
    handBack();
    hide(g.BusCamera[busIndex()]);
    show(g.Arrows[0]);
    show(g.Level_CheckPoints[0]);
    // This is the bay that Level01, the final stop of this level, hides again.
    show(g.Parking[1]);
}

Routine Player::Level01()
{
    GamePlay& g = gp();
    hide(g.Controlles);
    show(g.Black_P);
    co_await wait(2);

    // The sounds are paused after the two seconds under the cover, where the other stops call
    // quiet first, so they can still be heard while the screen is black.
    g.GameAudios[5]->pause();
    g.GameAudios[2]->pause();
    g.GameAudios[3]->pause();
    g.GameAudios[4]->pause();
    hide(g.Parking[1]);
    walk(g.Peoples[14], "Man_15_path1");
    co_await wait(0.5);

    hide(BusSittingPersons);
    hide(g.Black_P);
    busCameraOn();
    show(g.Peoples[6]);
    // Boarding raises its count before it picks a seat, so from a count of 0 the six passengers of
    // Level_01 fill seats 1 to 6, not 0 to 5.
    for (int i = 1; i <= 6; ++i) hide(g.Bus_Sitting1[i]);
    co_await wait(5);

    // The two buses have separate passengers: bus 1 uses its own drop list, bus 0 the numbered
    // Peoples. The tests are independent, so neither branch runs if neither bus is active.
    if (busPresent(1)) showAndWalk(Drop_CharactersL1);
    if (busPresent(0)) {
        walkFrom(g.Peoples, 7, {"Bus_Girl_12", "Bus_Girl_13", "Bus_Girl_14", "Bus_Man_11", "Bus_Man_12",
                                "Bus_Man_13"});
    }
    co_await wait(8);

    co_await stopUnderCover(/*busCameraToo=*/false, /*trafficToo=*/true);

    co_await completeLevel(0, /*trafficToo=*/false, /*lastLevel=*/false);
}

// ---- level 1 -------------------------------------------------------------------

Routine Player::Level_02()
{
    GamePlay& g = gp();
    quiet({5, 2, 3, 4});
    hide(g.Parking[2]);
    co_await showFor(g.Black_P, 2);
    pose(g.bus(), g.Level_Positions[1]);
    timelineOn(3);
    hide(g.Instructions[0]);
    co_await wait(3);

    show(g.Animations[0]);
    co_await wait(4);

    hide(g.Animations[0]);
    show(g.Animations[1]);
    co_await wait(4);

    co_await showFor(g.Black_P, 2);
    // Placed a second time, now through this script's own object, so that driving resumes from
    // Level_Positions[1] after the 11 seconds of timeline and animations.
    pose(gameObject(), g.Level_Positions[1]);
    hide(g.Animations[1]);
    hide(g.TimeLine[3]);
    handBack();
    hide(g.Arrows[1]);
    show(g.Arrows[2]);
}

Routine Player::Level_2()
{
    GamePlay& g = gp();
    quiet({2, 3, 4, 5});
    hide(g.Parking[3]);
    co_await showFor(g.Black_P, 2);
    pose(g.bus(), g.Level_Positions[2]);
    // Cleared before anyone walks, so that a boarding whose count reaches 8 or 9 has an empty seat
    // to fill visibly.
    hide(g.Bus_Sitting2[8]);
    hide(g.Bus_Sitting2[9]);
    busCameraOn();
    co_await wait(3);

    walk(g.Peoples[21], "Girl_16_Waiting_L2");
    walk(g.Peoples[30], "Man_11_L2_P2");
    walk(g.Peoples[31], "Man_12_L2_P2");
    co_await wait(10);

    show(g.Black_P);
    g.BusDoors[busIndex()]->setTrigger("Close");
    co_await wait(2);

    hide(g.Black_P);
    // A trigger stays set until a transition uses it up. Clearing both keeps a leftover one from
    // moving the doors at a later moment.
    g.BusDoors[busIndex()]->resetTrigger("Open");
    g.BusDoors[busIndex()]->resetTrigger("Close");
    handBack();
    hide(g.BusCamera[busIndex()]);
}

Routine Player::Level02()
{
    GamePlay& g = gp();
    quiet({2, 3, 4});
    hide(g.Parking[4]);
    show(g.Black_P);
    co_await wait(2);

    busCameraOn();
    // The bus is moved while the cover is still up, and the 0.3 seconds that follow pass before
    // the cover goes, so the jump is not seen.
    pose(g.bus(), g.Player_Position[5]);
    co_await wait(0.3);

    hide(g.Black_P);
    if (busPresent(1)) hide(BusSittingPersons);
    show(g.Peoples[22]);
    for (int i : {1, 2, 3, 4, 5, 6, 8, 9}) hide(g.Bus_Sitting2[i]);
    co_await wait(5);

    show(g.BusRoofDropTimeline[busIndex()]);
    if (busPresent(1)) showAndWalk(Drop_CharactersL2);
    if (busPresent(0)) {
        walkFrom(g.Peoples, 23,
                 {"Cheap_Officer_S_L2", "Gooda_Baba_mx_S_L2", "Good_boy1_S_L2", "Girl_16_S_L2", "Girl_13_S_L2",
                  "Girl_14_S_L2", "Man_11_S_L2"});
    }
    co_await wait(10);

    // The flags are the reverse of those in Level01: the bus camera goes before the loading panel
    // appears, and the traffic is left for completeLevel to hide.
    co_await stopUnderCover(/*busCameraToo=*/true, /*trafficToo=*/false);

    co_await completeLevel(1, /*trafficToo=*/true, /*lastLevel=*/false);
}

// ---- level 2 -------------------------------------------------------------------

Routine Player::Level03_Animation()
{
    // One timeline runs through the whole event, and each change of scene follows a spell of the
    // black cover. Between the covers the waits are 4, 6.5, 4 and 3 seconds, 17.5 in all. The
    // traffic hidden here comes back only at the end of Level_03.
    GamePlay& g = gp();
    quiet({2, 3, 4});
    co_await showFor(g.Black_P, 2);
    hide(g.Traffic[3]);
    hide(g.Traffic[4]);
    timelineOn(5);
    co_await wait(4);

    co_await showFor(g.Black_P, 2);
    show(g.Peoples_L3[34]);
    co_await wait(6.5);

    co_await showFor(g.Black_P, 2);
    hide(g.Others[0]);
    show(g.Others[1]);
    co_await wait(4);

    co_await showFor(g.Black_P, 2);
    hide(g.Peoples_L3[35]);
    hide(g.Peoples_L3[36]);
    followerOf(g.Others[2]).setEnabled(true);
    co_await wait(3);

    co_await showFor(g.Black_P, 2);
    hide(g.Others[2]);
    handBack();
    hide(g.TimeLine[5]);
    show(g.Parking[5]);
}

Routine Player::Level_03()
{
    GamePlay& g = gp();
    quiet({2, 3, 4});
    hide(g.Parking[5]);
    // Only bus 1 needs new paths here; with bus 0 the walkers keep the ones they already have.
    // This must come before the walks below.
    if (busPresent(1))
        for (auto& walker : Pick_PersonsL3_2) walker->path = Bus02WaypointsL3_2;
    busCameraOn();
    pose(g.bus(), g.Level_Positions[4]);
    co_await wait(3);

    walk(g.Peoples_L3[8], "Girl_13_L3");
    walk(g.Peoples_L3[10], "Girl_15_L3");
    walk(g.Peoples_L3[12], "Man_11_L3");
    walk(g.Peoples_L3[13], "Man_12_L3");
    co_await wait(16);

    show(g.Black_P);
    co_await wait(2);

    // The cover is shown and hidden by hand so that the traffic, the rig and the controls all
    // return in one step with no wait between them.
    show(g.Traffic[3]);
    show(g.Traffic[4]);
    hide(g.Black_P);
    handBack();
    hide(g.BusCamera[busIndex()]);
}

Routine Player::Level03()
{
    GamePlay& g = gp();
    quiet({2, 3, 4});
    hide(g.Parking[6]);
    busCameraOn();
    if (busPresent(1)) {
        hide(BusSittingPersons);
        show(Drop_CharactersL3);
    }
    for (int i = 1; i <= 15; ++i) hide(g.Bus_Sitting3[i]);
    show(g.Peoples_L3[17]);
    co_await wait(3);

    // Read once, before any wait, so that the three branches below agree even if a bus is switched
    // on or off meanwhile. Bus 1 alone takes 11 seconds and bus 0 alone 5 x 0.5 + 11 = 13.5; with
    // both active the branches run in turn, 24.5 seconds.
    const bool bus1 = busPresent(1);
    const bool bus0 = busPresent(0);
    if (bus1) {
        showAndWalk(Drop_CharactersL3);
        co_await wait(11);
    }
    if (bus0) {
        walkFrom(g.Peoples_L3, 18,
                 {"Smart_Girl_S_L3", "Pencil_lady_S_L3", "T-Pose_S_L3", "Brown_Eyes_Girl_S_L3", "Cute_lady_S_L3",
                  "Cheap_Officer_S_L3", "Gooda_Baba_S_L3", "Girl_13_S_L3"});
        walk(g.Peoples_L3[28], "Man_13_S_L3");
        walk(g.Peoples_L3[29], "Man_11_S_L3");
        // The last five leave one after another.
        static const std::pair<int, const char*> kStaggered[] = {
            {26, "Girl_16_S_L3"}, {27, "Girl_12_S_L3"}, {30, "Girl_14_S_L3"}, {31, "Girl_15_S_L3"}, {32, "Man_12_S_L3"}};
        // The pause comes before each walk, so the first of these leaves 0.5 seconds after the
        // main group and the last 2.5 seconds after it.
        for (const auto& [i, boolName] : kStaggered) {
            co_await wait(0.5);
            walk(g.Peoples_L3[i], boolName);
        }
        co_await wait(11);
    }
    // Keeps the usual length when neither bus is active; otherwise the cover would follow at once.
    if (!bus1 && !bus0) co_await wait(11);

    co_await stopUnderCover(/*busCameraToo=*/false, /*trafficToo=*/true);

    co_await completeLevel(2, /*trafficToo=*/false, /*lastLevel=*/false);
}

// ---- level 3 -------------------------------------------------------------------

Routine Player::Level_04()
{
    GamePlay& g = gp();
    quiet({2, 3, 4});
    co_await wait(0.5);

    timelineOn(7);
    // Animals[k] walks with the animation numbered k - 6: stags 1 to 12, does 13 to 25.
    for (int k = 7; k <= 18; ++k) walk(g.Animals[k], "DeerStag_PBR" + std::to_string(k - 6));
    for (int k = 19; k <= 31; ++k) walk(g.Animals[k], "DeerDoe_PBR" + std::to_string(k - 6));
    co_await wait(15);

    handBack();
    hide(g.TimeLine[7]);
    show(g.Parking[7]);
    // The same range that was set walking above; animals below 7 are not touched.
    for (int k = 7; k <= 31; ++k) hide(g.Animals[k]);
}

Routine Player::Level04()
{
    GamePlay& g = gp();
    quiet({2, 3, 4});
    hide(g.Parking[7]);
    for (int i = 1; i <= 8; ++i) hide(g.Bus_Sitting4[i]);
    show(g.Peoples_L4[8]);
    show(g.BusCamera[busIndex()]);
    // This level chooses by busIndex, not busPresent, so at most one of the two groups is used,
    // and an index other than 0 or 1 starts no passengers.
    if (busIndex() == 1) {
        hide(BusSittingPersons);
        show(Drop_CharactersL4);
    }
    g.BusAudioListener[busIndex()]->setEnabled(false);
    hide(g.Camera_Rig);
    co_await wait(4);

    if (busIndex() == 1)
        for (ObjRef d : Drop_CharactersL4) walk(d, "Walk");
    if (busIndex() == 0) {
        walkFrom(g.Peoples_L4, 0,
                 {"Man_11_S_L4", "Girl_13_S_L4", "T-Pose_S_L4", "Brown_Eyes_Gir_S_L4", "Pencil_lady_S_L4",
                  "Smart_Girl_S_L4", "Walk", "Girl_14_S_L4"});
    }
    co_await wait(8);

    co_await showFor(g.Black_P, 2);
    hide(g.BusCamera[busIndex()]);
    // Here the engine stops after the cover, whereas stopUnderCover stops it before.
    g.stopBusEngine();
    show(g.Loading);
    hide(g.BusRain[busIndex()]);
    co_await wait(1);

    co_await completeLevel(3, /*trafficToo=*/true, /*lastLevel=*/false);
}

// ---- level 4 -------------------------------------------------------------------

Routine Player::Level_05()
{
    GamePlay& g = gp();
    quiet({5, 2, 3, 4});
    hide(g.Parking[8]);
    hide(g.Bus_Sitting5[9]);
    hide(g.Bus_Sitting5[10]);
    hide(g.Bus_Sitting5[11]);
    show(g.Peoples[36]);
    busCameraOn();
    failureEndsStepSilently([&] {
        if (busPresent(1)) show(Drop_CharactersL5_1);
    });
    co_await showFor(g.Black_P, 2);
    // While kinematic, the body is not moved by forces or collisions, so the bus stays where it is
    // posed during the passenger scene. It must be cleared again before driving, which happens
    // after handBack below.
    body().isKinematic = true;
    pose(g.bus(), g.Level_Positions[3]);
    co_await wait(5);

    // An exception for one drop character leaves the lambda at that point, so the standing group
    // would not be started either.
    failureEndsStepSilently([&] {
        if (busPresent(1))
            for (ObjRef d : Drop_CharactersL5_1) walk(d, "Walk");
        walk(g.Bus_Standing1_L5, "Mid_Animator");
    });
    co_await wait(6);

    failureEndsStepSilently([&] {
        if (busPresent(1)) {
            for (ObjRef d : Drop_CharactersL5_1) {
                hide(d);
                animatorOf(d).setBool("Walk", false);
                animatorOf(d).setBool("Idle", true);
                followerOf(d).setEnabled(false);
            }
        }
        // The standing group stays visible, unlike the drop characters above. Its walking bool is
        // cleared, its idle bool set and its follower disabled, so each figure stands still where
        // it has arrived.
        for (auto& standing : g.Bus_Standing1_L5) {
            standing->setBool("Mid_Animator", false);
            standing->setBool("Idle_stand", true);
            followerOf(standing.object()).setEnabled(false);
        }
    });
    co_await wait(4);

    co_await showFor(g.Black_P, 2);
    hide(g.Peoples[36]);
    show(g.Peoples[37]);
    show(g.Peoples[38]);
    show(g.Peoples[39]);
    handBack();
    body().isKinematic = false;
    hide(g.BusCamera[busIndex()]);
    show(g.Parking[9]);
    hide(g.Traffic[0]);
    show(g.Traffic[1]);
}

Routine Player::Level05()
{
    GamePlay& g = gp();
    quiet({2, 3, 4, 5});
    hide(g.Parking[9]);
    co_await showFor(g.Black_P, 2);
    // Level_05 already cleared seats 9 to 11, so the two stops together clear 1 to 11.
    for (int i = 1; i <= 8; ++i) hide(g.Bus_Sitting5[i]);
    show(g.Peoples[35]);
    busCameraOn();
    failureEndsStepSilently([&] {
        if (busPresent(1)) {
            hide(BusSittingPersons);
            show(Drop_CharactersL5_2);
        }
    });
    co_await wait(3);

    show(g.Traffic[0]);
    hide(g.Traffic[1]);
    g.BusDoorSound->play();
    co_await wait(2);

    failureEndsStepSilently([&] {
        if (busPresent(1))
            for (ObjRef d : Drop_CharactersL5_2) walk(d, "Walk");
        walk(g.Bus_Standing_L5, "End_Animator");
    });
    co_await wait(6);

    // No black cover at this end: the loading panel goes straight over the scene, and
    // completeLevel takes it away.
    hide(g.BusRain[busIndex()]);
    g.stopBusEngine();
    show(g.Loading);
    co_await wait(1);

    co_await completeLevel(4, /*trafficToo=*/true, /*lastLevel=*/true);
}

// ---- level completion ------------------------------------------------------------

// The engine and the cover of the final stops of levels 0 to 2.
Routine Player::stopUnderCover(bool busCameraToo, bool trafficToo)
{
    GamePlay& g = gp();
    // The engine is silenced before the cover appears. The loading panel is still up when this
    // routine returns, so completeLevel must follow to hide it.
    g.stopBusEngine();
    co_await showFor(g.Black_P, 2);
    if (busCameraToo) hide(g.BusCamera[busIndex()]);
    show(g.Loading);
    hide(g.BusRain[busIndex()]);
    if (trafficToo) {
        hide(g.Traffic[3]);
        hide(g.Traffic[4]);
    }
    co_await wait(1);
}

// The shared end of the five final stops, with the level's content index k.
Routine Player::completeLevel(int k, bool trafficToo, bool lastLevel)
{
    // The index k picks only the content to hide; the saved level key comes from
    // CrossSceneState::LevelNo. Each final stop hides Traffic 3 and 4 once, either here or in
    // stopUnderCover. The controls and the camera rig are not brought back.
    GamePlay& g = gp();
    hide(g.Levels[k]);
    hide(g.BusCamera[busIndex()]);
    g.BusAudioListener[busIndex()]->setEnabled(true);
    if (trafficToo) {
        hide(g.Traffic[3]);
        hide(g.Traffic[4]);
    }
    co_await wait(2);

    withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(0.5);

    // The panel is shown before the loading screen is hidden, so the scene behind does not flash
    // up in between.
    show(g.Complete_Panel);
    audio().setVolume(0);
    hide(g.Loading);

    // Written before any scene change, so quitting from the panel keeps it; every completion pays.
    prefs().setInt(prefKey(keys::levels, CrossSceneState::LevelNo), 1);
    // Only Level05 passes lastLevel, so this key is written when the fifth level is completed.
    if (lastLevel) prefs().setInt(keys::Modes, 1);
    // With no saved balance the sum starts from 0. A balance of 1200 becomes 1700, while
    // 2147483547 is held at 2147483647. LevelCash records the 500 itself, even when the total is
    // held.
    prefs().setInt(keys::Total_Cash, cashAfter(prefs().getInt(keys::Total_Cash, 0), 500));
    prefs().setInt(keys::LevelCash, 500);

    // Both texts are read back from the saved values, so the panel shows what was stored:
    // Comp_Level_Coins gets the new total and Coins the 500 of this level.
    Comp_Level_Coins->setText(std::to_string(prefs().getInt(keys::Total_Cash)));
    Coins->setText(std::to_string(prefs().getInt(keys::LevelCash)));

    withAds([](AdsManager& a) { a.showRectangleBannerBottomLeft(); });
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
}

}  // namespace bw
