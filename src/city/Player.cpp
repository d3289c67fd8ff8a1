#include "city/Player.h"

#include "city/GamePlay.h"
#include "core/Ads.h"
#include "core/CrossSceneState.h"
#include "core/SaveKeys.h"
#include "core/SceneAccess.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/FailureEndsStep.h"
#include "platform/services/Audio.h"
#include "platform/vehicle/VehicleController.h"

#include <string>

namespace bw {

namespace {

void show(ObjRef o)
{
    o->setActive(true);
}
void hide(ObjRef o)
{
    o->setActive(false);
}

int busIndex()
{
    return CrossSceneState::_index;
}

Animator& animatorOf(ObjRef o)
{
    return componentOf<Animator>(o, "Animator");
}
PathFollower& followerOf(ObjRef o)
{
    return componentOf<PathFollower>(o, "PathFollower");
}

}  // namespace

void Player::bind(Binder<Player>& b)
{
    b.field("GamePlay_Ref", &Player::GamePlay_Ref).required()
        .field("Girl", &Player::Girl)
        .field("BusSittingPersons", &Player::BusSittingPersons).required()
        .field("Drop_CharactersL1", &Player::Drop_CharactersL1)
        .field("Drop_CharactersL2", &Player::Drop_CharactersL2)
        .field("Drop_CharactersL3", &Player::Drop_CharactersL3)
        .field("Drop_CharactersL4", &Player::Drop_CharactersL4)
        .field("Drop_CharactersL5_1", &Player::Drop_CharactersL5_1)
        .field("Drop_CharactersL5_2", &Player::Drop_CharactersL5_2)
        .field("Pick_PersonsL3_2", &Player::Pick_PersonsL3_2)
        .field("Bus02WaypointsL3_2", &Player::Bus02WaypointsL3_2)
        .field("Comp_Level_Coins", &Player::Comp_Level_Coins).required()
        .field("Coins", &Player::Coins).required();
}

Rigidbody& Player::body() const
{
    return componentOf<Rigidbody>(object(), "Rigidbody");
}

void Player::setPower(double torque, double maxSpeed)
{
    VehicleController& v = componentOf<VehicleController>(object(), "VehicleController");
    v.engineTorque = torque;
    v.maxSpeed = maxSpeed;
}

void Player::stopEntry(GameObject& volume, double drag)
{
    // The volume hides itself so that the stop runs once per level run.
    body().drag = drag;
    volume.setActive(false);
}

// ---- trigger table -------------------------------------------------------------

void Player::onTriggerEnter(Collider& other)
{
    GameObject& volume = other.gameObject();
    const std::string& tag = volume.tag();
    constexpr double kStopDrag = 8;

    if (tag == "Check_Point") {
        volume.child(0)->setActive(false);
        volume.child(1)->setActive(true);
    }
    if (tag == "Increase_Torque") setPower(650, 80);
    if (tag == "Increase_Torques") setPower(800, 60);
    if (tag == "Decrease_Torque") {
        setPower(650, 50);
        body().drag = 0.05;
    }
    if (tag == "Decrease_Torque2") setPower(200, 100);
    if (tag == "Torque1000" || tag == "Torque800") {
        VehicleController& v = componentOf<VehicleController>(object(), "VehicleController");
        v.engineTorque = 650;
        show(gp().Traffic[2]);
        v.maxSpeed = 80;
    }
    if (tag == "Fail_Level") startRoutine("L_Fail", L_Fail());
    if (tag == "Elephant") {
        animatorOf(gp().Animals[1]).setBool("African_elephant", true);
        followerOf(gp().Animals[1]).setEnabled(true);
    }
    if (tag == "LevelOne") {
        stopEntry(volume, kStopDrag);
        startRoutine("Level_01", Level_01());
    }
    if (tag == "Level_One") {
        stopEntry(volume, kStopDrag);
        startRoutine("Level01", Level01());
    }
    if (tag == "Level_Two") {
        stopEntry(volume, kStopDrag);
        startRoutine("Level_02", Level_02());
    }
    if (tag == "Level_Two2") {
        stopEntry(volume, kStopDrag);
        for (int i : {7, 8, 9}) gp().PickPersonsL2[i]->path = gp().BusWaypoints[busIndex()];
        startRoutine("Level_2", Level_2());
    }
    if (tag == "LevelTwo") {
        stopEntry(volume, kStopDrag);
        startRoutine("Level02", Level02());
    }
    if (tag == "Level_Three") {
        stopEntry(volume, kStopDrag);
        startRoutine("Level_03", Level_03());
    }
    if (tag == "LevelThree") {
        stopEntry(volume, kStopDrag);
        startRoutine("Level03", Level03());
    }
    if (tag == "Level_Three_Animation") {
        stopEntry(volume, kStopDrag);
        startRoutine("Level03_Animation", Level03_Animation());
    }
    if (tag == "Level_Four") {
        stopEntry(volume, 5);  // the deer crossing holds the bus more gently
        startRoutine("Level_04", Level_04());
    }
    if (tag == "LevelFour") {
        stopEntry(volume, kStopDrag);
        startRoutine("Level04", Level04());
    }
    if (tag == "Level_Five") {
        stopEntry(volume, kStopDrag);
        startRoutine("Level_05", Level_05());
    }
    if (tag == "LevelFive") {
        stopEntry(volume, kStopDrag);
        startRoutine("Level05", Level05());
    }
    if (tag == "Goat_run") startRoutine("Goat", Goat());
    if (tag == "Lion_Tag") {
        animatorOf(gp().Animals[32]).setBool("Lion_Walk", true);
        followerOf(gp().Animals[32]).setEnabled(true);
    }
    if (tag == "Girl_Run") startRoutine("Girll_Run", Girll_Run());
    if (tag == "Girl") {
        Girl = volume.ref();
        animatorOf(Girl).setBool("Fall", true);
        startRoutine("GirlFall", GirlFall());
    }
}

// ---- events and failure ---------------------------------------------------------

Routine Player::L_Fail()
{
    co_await wait(1);
    gp().GameAudios[5]->pause();
    componentOf<VehicleController>(gp().Bus_Player[busIndex()], "VehicleController").stopEngine();
    audio().setVolume(0);
    gp().GameAudios[2]->pause();
    gp().GameAudios[3]->pause();
    gp().GameAudios[4]->pause();
    withAds([](AdsManager& a) { a.showInterstitial(); });
    withAds([](AdsManager& a) { a.showRectangleBannerBottomLeft(); });
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
    hide(gp().BusRain[busIndex()]);
    show(gp().L_Fail_Panel);
}

Routine Player::Goat()
{
    static const char* const kBools[] = {"Goat_PBR", "Goat_PBR_Run", "Goat_PBR (2)", "Goat_PBR (3)"};
    for (int i = 0; i < 4; ++i) {
        followerOf(gp().Animals[3 + i]).setEnabled(true);
        animatorOf(gp().Animals[3 + i]).setBool(kBools[i], true);
    }
    co_await wait(8);
    for (int i = 0; i < 4; ++i) {
        followerOf(gp().Animals[3 + i]).setEnabled(false);
        animatorOf(gp().Animals[3 + i]).setBool(kBools[i], false);
    }
}

Routine Player::Girll_Run()
{
    const ObjRef girl = gp().Peoples[40];
    animatorOf(girl).setBool("Girl_16_L5_3", true);
    followerOf(girl).setEnabled(true);
    co_await wait(10);
    animatorOf(girl).setBool("Girl_16_L5_3", false);
    animatorOf(girl).setBool("Girll_Run_OFF", true);
    followerOf(girl).setEnabled(false);
}

Routine Player::GirlFall()
{
    gp().GameAudios[6]->play();
    co_await wait(2);
    // A girl already gone (a second volume took her place) ends this step silently.
    failureEndsStepSilently([&] {
        animatorOf(Girl).setEnabled(false);
        destroy(Girl.get().ref());
    });
}

// ---- stop-sequence terms -----------------------------------------------------------

void Player::quiet(std::initializer_list<int> audios)
{
    hide(gp().Controlles);
    for (int i : audios) gp().GameAudios[i]->pause();
}

void Player::busCameraOn()
{
    show(gp().BusCamera[busIndex()]);
    gp().BusAudioListener[busIndex()]->setEnabled(false);
    hide(gp().Camera_Rig);
}

void Player::timelineOn(long long k)
{
    show(gp().TimeLine[k]);
    gp().BusAudioListener[busIndex()]->setEnabled(false);
    hide(gp().Camera_Rig);
}

void Player::handBack()
{
    show(gp().Camera_Rig);
    gp().BusAudioListener[busIndex()]->setEnabled(true);
    show(gp().Controlles);
    body().drag = 0;
}

bool Player::busPresent(int bus) const
{
    return gp().Bus_Player[bus]->activeInHierarchy();
}

void Player::walk(ObjRef who, const std::string& boolName)
{
    animatorOf(who).setBool(boolName, true);
    followerOf(who).setEnabled(true);
}

// ---- level 0 -------------------------------------------------------------------

Routine Player::Level_01()
{
    GamePlay& g = gp();
    quiet({2, 3, 4, 5});
    hide(g.Parking[0]);
    show(g.Black_P);
    co_await wait(2);

    hide(g.Black_P);
    g.placeBus(g.Level_Positions[0]);
    co_await wait(0.1);

    busCameraOn();
    for (auto& walker : g.PickPersonsL1) walker->path = g.BusWaypoints[busIndex()];
    co_await wait(3);

    show(g.Traffic[0]);
    hide(g.Traffic[1]);
    co_await wait(2);

    walk(g.Peoples[0], "Man_11_Walk");
    walk(g.Peoples[1], "Man_12_Walk");
    walk(g.Peoples[2], "Man_13_Walk");
    walk(g.Peoples[3], "Girl_12_Walk_BriefCase");
    walk(g.Peoples[4], "Girl_13_Walk");
    walk(g.Peoples[5], "Girl_14_Walk");
    co_await wait(16);

    hide(g.Traffic[0]);
    show(g.Traffic[1]);
    handBack();
    hide(g.BusCamera[busIndex()]);
    show(g.Arrows[0]);
    show(g.Level_CheckPoints[0]);
    show(g.Parking[1]);
}

Routine Player::Level01()
{
    GamePlay& g = gp();
    hide(g.Controlles);
    show(g.Black_P);
    co_await wait(2);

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
    for (int i = 1; i <= 6; ++i) hide(g.Bus_Sitting1[i]);
    co_await wait(5);

    if (busPresent(1)) {
        for (ObjRef d : Drop_CharactersL1) {
            show(d);
            walk(d, "Walk");
        }
    }
    if (busPresent(0)) {
        walk(g.Peoples[7], "Bus_Girl_12");
        walk(g.Peoples[8], "Bus_Girl_13");
        walk(g.Peoples[9], "Bus_Girl_14");
        walk(g.Peoples[10], "Bus_Man_11");
        walk(g.Peoples[11], "Bus_Man_12");
        walk(g.Peoples[12], "Bus_Man_13");
    }
    co_await wait(8);

    componentOf<VehicleController>(g.Bus_Player[busIndex()], "VehicleController").stopEngine();
    show(g.Black_P);
    co_await wait(2);
    hide(g.Black_P);
    show(g.Loading);
    hide(g.BusRain[busIndex()]);
    hide(g.Traffic[3]);
    hide(g.Traffic[4]);
    co_await wait(1);

    hideLevel(0, false);
    co_await wait(2);
    withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(0.5);
    showComplete(false);
}

// ---- level 1 -------------------------------------------------------------------

Routine Player::Level_02()
{
    GamePlay& g = gp();
    quiet({5, 2, 3, 4});
    hide(g.Parking[2]);
    show(g.Black_P);
    co_await wait(2);

    hide(g.Black_P);
    g.placeBus(g.Level_Positions[1]);
    timelineOn(3);
    hide(g.Instructions[0]);
    co_await wait(3);

    show(g.Animations[0]);
    co_await wait(4);

    hide(g.Animations[0]);
    show(g.Animations[1]);
    co_await wait(4);

    show(g.Black_P);
    co_await wait(2);

    hide(g.Black_P);
    gameObject().setPose(g.Level_Positions[1]->position(), g.Level_Positions[1]->rotation());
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
    show(g.Black_P);
    co_await wait(2);

    hide(g.Black_P);
    g.placeBus(g.Level_Positions[2]);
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
    g.placeBus(g.Player_Position[5]);
    co_await wait(0.3);

    hide(g.Black_P);
    if (busPresent(1)) hide(BusSittingPersons);
    show(g.Peoples[22]);
    for (int i : {1, 2, 3, 4, 5, 6, 8, 9}) hide(g.Bus_Sitting2[i]);
    co_await wait(5);

    show(g.BusRoofDropTimeline[busIndex()]);
    if (busPresent(1)) {
        for (ObjRef d : Drop_CharactersL2) {
            show(d);
            walk(d, "Walk");
        }
    }
    if (busPresent(0)) {
        walk(g.Peoples[23], "Cheap_Officer_S_L2");
        walk(g.Peoples[24], "Gooda_Baba_mx_S_L2");
        walk(g.Peoples[25], "Good_boy1_S_L2");
        walk(g.Peoples[26], "Girl_16_S_L2");
        walk(g.Peoples[27], "Girl_13_S_L2");
        walk(g.Peoples[28], "Girl_14_S_L2");
        walk(g.Peoples[29], "Man_11_S_L2");
    }
    co_await wait(10);

    componentOf<VehicleController>(g.Bus_Player[busIndex()], "VehicleController").stopEngine();
    show(g.Black_P);
    co_await wait(2);
    hide(g.Black_P);
    hide(g.BusCamera[busIndex()]);
    show(g.Loading);
    hide(g.BusRain[busIndex()]);
    co_await wait(1);

    hideLevel(1, true);
    co_await wait(2);
    withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(0.5);
    showComplete(false);
}

// ---- level 2 -------------------------------------------------------------------

Routine Player::Level03_Animation()
{
    GamePlay& g = gp();
    quiet({2, 3, 4});
    show(g.Black_P);
    co_await wait(2);

    hide(g.Black_P);
    hide(g.Traffic[3]);
    hide(g.Traffic[4]);
    timelineOn(5);
    co_await wait(4);

    show(g.Black_P);
    co_await wait(2);
    hide(g.Black_P);
    show(g.Peoples_L3[34]);
    co_await wait(6.5);

    show(g.Black_P);
    co_await wait(2);
    hide(g.Black_P);
    hide(g.Others[0]);
    show(g.Others[1]);
    co_await wait(4);

    show(g.Black_P);
    co_await wait(2);
    hide(g.Black_P);
    hide(g.Peoples_L3[35]);
    hide(g.Peoples_L3[36]);
    followerOf(g.Others[2]).setEnabled(true);
    co_await wait(3);

    show(g.Black_P);
    co_await wait(2);
    hide(g.Black_P);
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
    if (busPresent(1))
        for (auto& walker : Pick_PersonsL3_2) walker->path = Bus02WaypointsL3_2;
    busCameraOn();
    g.placeBus(g.Level_Positions[4]);
    co_await wait(3);

    walk(g.Peoples_L3[8], "Girl_13_L3");
    walk(g.Peoples_L3[10], "Girl_15_L3");
    walk(g.Peoples_L3[12], "Man_11_L3");
    walk(g.Peoples_L3[13], "Man_12_L3");
    co_await wait(16);

    show(g.Black_P);
    co_await wait(2);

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
        for (ObjRef d : Drop_CharactersL3) show(d);
    }
    for (int i = 1; i <= 15; ++i) hide(g.Bus_Sitting3[i]);
    show(g.Peoples_L3[17]);
    co_await wait(3);

    const bool bus1 = busPresent(1);
    const bool bus0 = busPresent(0);
    if (bus1) {
        for (ObjRef d : Drop_CharactersL3) {
            show(d);
            walk(d, "Walk");
        }
        co_await wait(11);
    }
    if (bus0) {
        walk(g.Peoples_L3[18], "Smart_Girl_S_L3");
        walk(g.Peoples_L3[19], "Pencil_lady_S_L3");
        walk(g.Peoples_L3[20], "T-Pose_S_L3");
        walk(g.Peoples_L3[21], "Brown_Eyes_Girl_S_L3");
        walk(g.Peoples_L3[22], "Cute_lady_S_L3");
        walk(g.Peoples_L3[23], "Cheap_Officer_S_L3");
        walk(g.Peoples_L3[24], "Gooda_Baba_S_L3");
        walk(g.Peoples_L3[25], "Girl_13_S_L3");
        walk(g.Peoples_L3[28], "Man_13_S_L3");
        walk(g.Peoples_L3[29], "Man_11_S_L3");
        // The last five leave one after another.
        static const std::pair<int, const char*> kStaggered[] = {
            {26, "Girl_16_S_L3"}, {27, "Girl_12_S_L3"}, {30, "Girl_14_S_L3"}, {31, "Girl_15_S_L3"}, {32, "Man_12_S_L3"}};
        for (const auto& [i, boolName] : kStaggered) {
            co_await wait(0.5);
            walk(g.Peoples_L3[i], boolName);
        }
        co_await wait(11);
    }
    if (!bus1 && !bus0) co_await wait(11);

    componentOf<VehicleController>(g.Bus_Player[busIndex()], "VehicleController").stopEngine();
    show(g.Black_P);
    co_await wait(2);
    hide(g.Black_P);
    show(g.Loading);
    hide(g.BusRain[busIndex()]);
    hide(g.Traffic[3]);
    hide(g.Traffic[4]);
    co_await wait(1);

    hideLevel(2, false);
    co_await wait(2);
    withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(0.5);
    showComplete(false);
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
    if (busIndex() == 1) {
        hide(BusSittingPersons);
        for (ObjRef d : Drop_CharactersL4) show(d);
    }
    g.BusAudioListener[busIndex()]->setEnabled(false);
    hide(g.Camera_Rig);
    co_await wait(4);

    if (busIndex() == 1)
        for (ObjRef d : Drop_CharactersL4) walk(d, "Walk");
    if (busIndex() == 0) {
        walk(g.Peoples_L4[0], "Man_11_S_L4");
        walk(g.Peoples_L4[1], "Girl_13_S_L4");
        walk(g.Peoples_L4[2], "T-Pose_S_L4");
        walk(g.Peoples_L4[3], "Brown_Eyes_Gir_S_L4");
        walk(g.Peoples_L4[4], "Pencil_lady_S_L4");
        walk(g.Peoples_L4[5], "Smart_Girl_S_L4");
        walk(g.Peoples_L4[6], "Walk");
        walk(g.Peoples_L4[7], "Girl_14_S_L4");
    }
    co_await wait(8);

    show(g.Black_P);
    co_await wait(2);

    hide(g.Black_P);
    hide(g.BusCamera[busIndex()]);
    componentOf<VehicleController>(g.Bus_Player[busIndex()], "VehicleController").stopEngine();
    show(g.Loading);
    hide(g.BusRain[busIndex()]);
    co_await wait(1);

    hideLevel(3, true);
    co_await wait(2);
    withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(0.5);
    showComplete(false);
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
        if (busPresent(1))
            for (ObjRef d : Drop_CharactersL5_1) show(d);
    });
    show(g.Black_P);
    co_await wait(2);

    hide(g.Black_P);
    body().isKinematic = true;
    g.placeBus(g.Level_Positions[3]);
    co_await wait(5);

    failureEndsStepSilently([&] {
        if (busPresent(1))
            for (ObjRef d : Drop_CharactersL5_1) walk(d, "Walk");
        for (auto& standing : g.Bus_Standing1_L5) {
            standing->setBool("Mid_Animator", true);
            followerOf(standing.object()).setEnabled(true);
        }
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
        for (auto& standing : g.Bus_Standing1_L5) {
            standing->setBool("Mid_Animator", false);
            standing->setBool("Idle_stand", true);
            followerOf(standing.object()).setEnabled(false);
        }
    });
    co_await wait(4);

    show(g.Black_P);
    co_await wait(2);

    hide(g.Black_P);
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
    show(g.Black_P);
    co_await wait(2);

    hide(g.Black_P);
    for (int i = 1; i <= 8; ++i) hide(g.Bus_Sitting5[i]);
    show(g.Peoples[35]);
    busCameraOn();
    failureEndsStepSilently([&] {
        if (busPresent(1)) {
            hide(BusSittingPersons);
            for (ObjRef d : Drop_CharactersL5_2) show(d);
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
        for (auto& standing : g.Bus_Standing_L5) {
            standing->setBool("End_Animator", true);
            followerOf(standing.object()).setEnabled(true);
        }
    });
    co_await wait(6);

    hide(g.BusRain[busIndex()]);
    componentOf<VehicleController>(g.Bus_Player[busIndex()], "VehicleController").stopEngine();
    show(g.Loading);
    co_await wait(1);

    hideLevel(4, true);
    co_await wait(2);
    withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(0.5);
    showComplete(true);
}

// ---- level completion ------------------------------------------------------------

void Player::hideLevel(int k, bool hideTraffic)
{
    GamePlay& g = gp();
    hide(g.Levels[k]);
    hide(g.BusCamera[busIndex()]);
    g.BusAudioListener[busIndex()]->setEnabled(true);
    if (hideTraffic) {
        hide(g.Traffic[3]);
        hide(g.Traffic[4]);
    }
}

void Player::showComplete(bool lastLevel)
{
    GamePlay& g = gp();
    show(g.Complete_Panel);
    audio().setVolume(0);
    hide(g.Loading);

    // Written before any scene change, so quitting from the panel keeps it; every completion pays.
    prefs().setInt(prefKey(keys::levels, CrossSceneState::LevelNo), 1);
    if (lastLevel) prefs().setInt(keys::Modes, 1);
    prefs().setInt(keys::Total_Cash, prefs().getInt(keys::Total_Cash, 0) + 500);
    prefs().setInt(keys::LevelCash, 500);

    Comp_Level_Coins->setText(std::to_string(prefs().getInt(keys::Total_Cash)));
    Coins->setText(std::to_string(prefs().getInt(keys::LevelCash)));

    withAds([](AdsManager& a) { a.showRectangleBannerBottomLeft(); });
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
}

}  // namespace bw
