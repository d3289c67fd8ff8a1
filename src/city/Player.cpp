// The bus's trigger handler: the table of volume tags and what each starts,
// the power retuning, and the fail, animal and pedestrian events. The stop
// sequences are in PlayerStops.cpp.
#include "city/Player.h"

#include "city/GamePlay.h"
#include "core/Ads.h"
#include "core/CrossSceneState.h"
#include "core/SaveKeys.h"
#include "core/SceneAccess.h"
#include "core/SceneTerms.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/FailureEndsStep.h"
#include "platform/services/Audio.h"
#include "platform/vehicle/VehicleController.h"

#include <span>
#include <string>

namespace bw {

// Turns the bus's entry into a tagged volume into its effect. onTriggerEnter passes the entered
// object and the trigger table to enterVolume; a row joins a tag to a drag, an immediate action, a
// routine, or a mix of them. Immediate actions retune the VehicleController or switch scene
// objects, while effects that take time run as routines that wait between steps. Both reach the
// level's objects through gp(), so GamePlay_Ref must be set before the bus meets a volume.
void Player::bind(Binder<Player>& b)
{
    // Girl is not required from the scene because the "Girl" row fills it when such a volume is
    // entered.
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

// Replaces both values outright rather than scaling them, so the result does not depend on the
// zones passed before, and it holds until something sets them again. Drag is left as it was.
void Player::setPower(double torque, double maxSpeed)
{
    VehicleController& v = componentOf<VehicleController>(object(), "VehicleController");
    v.engineTorque = torque;
    v.maxSpeed = maxSpeed;
}

// ---- trigger table -------------------------------------------------------------

namespace {
// Eleven of the twelve stop rows use this drag; "Level_Four" has its own value of 5.
constexpr double kStopDrag = 8;
}  // namespace

#define PLAYER_ROUTINE(fn) BW_NAMED_ROUTINE(Player, fn)

// Tags and routine names do not match letter for letter: "LevelOne" starts Level_01, while
// "Level_One" starts Level01. Check the row itself before renaming a tag or a routine.
std::span<const Player::TriggerRow> Player::triggerTable()
{
    // A row with a drag is a stop entry.
    static const TriggerRow rows[] = {
        {"Check_Point", 0, [](Player&, GameObject& v) {
             // Entering the same checkpoint again leaves the same result, so no passed flag is
             // kept. The volume needs at least two children, in this order.
             hide(v.child(0));
             show(v.child(1));
         }},
        {"Increase_Torque", 0, [](Player& p, GameObject&) { p.setPower(650, 80); }},
        {"Increase_Torques", 0, [](Player& p, GameObject&) { p.setPower(800, 60); }},
        {"Decrease_Torque", 0, [](Player& p, GameObject&) {
             // This row changes the body's drag in its action; its drag column stays 0 because it
             // is not a stop.
             p.setPower(650, 50);
             p.body().drag = 0.05;
         }},
        {"Decrease_Torque2", 0, [](Player& p, GameObject&) { p.setPower(200, 100); }},
        {"Torque1000", 0, &Player::torqueZone},
        {"Torque800", 0, &Player::torqueZone},
        {"Fail_Level", 0, nullptr, PLAYER_ROUTINE(L_Fail)},
        {"Elephant", 0, [](Player& p, GameObject&) { walk(p.gp().Animals[1], "African_elephant"); }},
        {"LevelOne", kStopDrag, nullptr, PLAYER_ROUTINE(Level_01)},
        {"Level_One", kStopDrag, nullptr, PLAYER_ROUTINE(Level01)},
        {"Level_Two", kStopDrag, nullptr, PLAYER_ROUTINE(Level_02)},
        {"Level_Two2", kStopDrag, [](Player& p, GameObject&) {
             // The intro of this level gives every PickPersonsL2 entry the same path; walkers 7 to
             // 9 get it again here for the second stop, so the list needs at least ten entries.
             for (int i : {7, 8, 9}) p.gp().PickPersonsL2[i]->path = p.gp().BusWaypoints[CrossSceneState::_index];
         }, PLAYER_ROUTINE(Level_2)},
        {"LevelTwo", kStopDrag, nullptr, PLAYER_ROUTINE(Level02)},
        {"Level_Three", kStopDrag, nullptr, PLAYER_ROUTINE(Level_03)},
        {"LevelThree", kStopDrag, nullptr, PLAYER_ROUTINE(Level03)},
        {"Level_Three_Animation", kStopDrag, nullptr, PLAYER_ROUTINE(Level03_Animation)},
        {"Level_Four", 5, nullptr, PLAYER_ROUTINE(Level_04)},  // the deer crossing holds the bus more gently
        {"LevelFour", kStopDrag, nullptr, PLAYER_ROUTINE(Level04)},
        {"Level_Five", kStopDrag, nullptr, PLAYER_ROUTINE(Level_05)},
        {"LevelFive", kStopDrag, nullptr, PLAYER_ROUTINE(Level05)},
        {"Goat_run", 0, nullptr, PLAYER_ROUTINE(Goat)},
        {"Lion_Tag", 0, [](Player& p, GameObject&) { walk(p.gp().Animals[32], "Lion_Walk"); }},
        {"Girl_Run", 0, nullptr, PLAYER_ROUTINE(Girll_Run)},
        {"Girl", 0, [](Player& p, GameObject& v) {
             // Kept in the member because GirlFall needs the girl after its wait, when the volume
             // argument is no longer at hand.
             p.Girl = v.ref();
             animatorOf(p.Girl).setBool("Fall", true);
         }, PLAYER_ROUTINE(GirlFall)},
    };
    // The array is static, so the returned span stays valid after the call.
    return rows;
}

#undef PLAYER_ROUTINE

void Player::onTriggerEnter(TriggerShape& other)
{
    enterVolume(*this, triggerTable(), other.gameObject());
}

// Serves both "Torque1000" and "Torque800": either one sets torque 650 and top speed 80, the same
// as "Increase_Torque", and also shows Traffic[2].
void Player::torqueZone(Player& p, GameObject&)
{
    VehicleController& v = componentOf<VehicleController>(p.object(), "VehicleController");
    v.engineTorque = 650;
    show(p.gp().Traffic[2]);
    v.maxSpeed = 80;
}

// ---- events and failure ---------------------------------------------------------

Routine Player::L_Fail()
{
    // The bus keeps its engine for this moment; the sounds, the engine and the panel all follow
    // the wait.
    co_await wait(1);
    gp().GameAudios[5]->pause();
    gp().stopBusEngine();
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
    // The order must follow the animals: entry i belongs to Animals[3 + i], so "Goat_PBR (2)" at i
    // = 2 drives Animals[5].
    static const char* const kBools[] = {"Goat_PBR", "Goat_PBR_Run", "Goat_PBR (2)", "Goat_PBR (3)"};
    for (int i = 0; i < 4; ++i) {
        followerOf(gp().Animals[3 + i]).setEnabled(true);
        animatorOf(gp().Animals[3 + i]).setBool(kBools[i], true);
    }
    co_await wait(8);
    // Undoes the first loop with the same pairs, so both the movement along the path and the
    // animation end together.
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
    // Unlike the goats, she needs a second bool set as well as the running one cleared; this one
    // is never cleared here.
    animatorOf(girl).setBool("Girll_Run_OFF", true);
    followerOf(girl).setEnabled(false);
}

Routine Player::GirlFall()
{
    // The fall was already started by the table row; this routine adds the sound, leaves the fall
    // time to play, then removes the girl.
    gp().GameAudios[6]->play();
    co_await wait(2);
    // A girl already gone (a second volume took her place) ends this step silently.
    failureEndsStepSilently([&] {
        animatorOf(Girl).setEnabled(false);
        destroy(Girl.get().ref());
    });
}

}  // namespace bw
