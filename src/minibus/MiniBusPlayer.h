#pragma once
// The script on the mini bus. Entering a tagged volume holds the bus back
// and opens a paint offer, repaints the bus at a paint gate, plays a voice
// line, opens a gate or starts one of the ten stop sequences (a middle and
// an end stop per level; the end stop completes the level and pays 500).
// Leaving a gate's volume closes the gate. Once a frame it hides the
// no-network pop-up when the device is online. The offers' buttons call its
// accept and decline operations; the reward dispatch reaches the paint
// gates through Instance.
//
// What the scene gives: one Mini_Bus_Player on MiniPlayer, beside its
// VehicleController and Rigidbody.
//   Bus_GamePlayRef     the scene's MiniBusGamePlay (required)
//   Other1..Other10     paint gates 1..10, tagged "Mini_Check_Point", "Mini_Check_Point2" ..
//                       "Mini_Check_Point10": a BoxCollider (disabled until the reward) and
//                       three children (0, 1 hidden and 2 shown when the bus passes)
//   MiniCoach_Mesh1     body renderer; MiniCoach_Mesh2, MiniCoach_Mesh3 door renderers
//   MiniCoach_Material1..4, MiniCoachDoor1_Material5 .. MiniCoachDoor4_Material8   the paints
//   Comp_Level_Coins, Coins   texts of the level-complete panel; getcoins shown in Coins
//   NoInternetPopUp, RewardedAdd, RewardedAdd2..RewardedAdd10   pop-up and offer panels
//   Mini_Check_Point, Gate    kept for the scene
// Volume tags it reacts to: "trigger_Checkpoint1".."trigger_Checkpoint10" (offers; the first
// BoxCollider on the volume or its children is disabled on entry), the gate tags above,
// "WhetherSound", "EnjoyTheJourney", "weareneardestination", "Gate" (an Animator with bools
// "Open", "Close"), and the stops "Mini_Level01".."Mini_Level05" (middle) and
// "Mini_Level_01".."Mini_Level_05" (end).
#include "core/SceneTerms.h"
#include "platform/runtime/Script.h"
#include "platform/services/Assets.h"
#include "platform/services/MeshRenderer.h"
#include "platform/ui/Text.h"

#include <array>
#include <span>

namespace bw {

class MiniBusGamePlay;
class Rigidbody;

class Mini_Bus_Player : public Script {
public:
    static constexpr int kOffers = 10;

    // The scene's instance, published when it starts (empty once it is destroyed).
    static CompRef<Mini_Bus_Player> Instance;
    // Pending paint rewards 1..10 (mat1..mat10 in the bindings).
    static std::array<bool, kOffers> mat;

    CompRef<MiniBusGamePlay> Bus_GamePlayRef;
    ObjRef Mini_Check_Point;
    ObjRef Gate;
    ObjRef Other1, Other2, Other3, Other4, Other5, Other6, Other7, Other8, Other9, Other10;
    CompRef<MeshRenderer> MiniCoach_Mesh1;
    CompRef<MeshRenderer> MiniCoach_Mesh2;
    CompRef<MeshRenderer> MiniCoach_Mesh3;
    MaterialRef MiniCoach_Material1, MiniCoach_Material2, MiniCoach_Material3, MiniCoach_Material4;
    MaterialRef MiniCoachDoor1_Material5, MiniCoachDoor2_Material6, MiniCoachDoor3_Material7,
        MiniCoachDoor4_Material8;
    CompRef<Text> Comp_Level_Coins;
    CompRef<Text> Coins;
    int getcoins = 0;
    ObjRef NoInternetPopUp;
    ObjRef RewardedAdd, RewardedAdd2, RewardedAdd3, RewardedAdd4, RewardedAdd5, RewardedAdd6, RewardedAdd7,
        RewardedAdd8, RewardedAdd9, RewardedAdd10;

    void onStart() override;
    void onDestroy() override;
    void onUpdate() override;
    void onTriggerEnter(TriggerShape& other) override;
    void onTriggerExit(TriggerShape& other) override;

    // Accept offer N: rewarded_Add (N = 1), rewarded_Add2 .. rewarded_Add10.
    template <int N>
    void rewardedAdd() { acceptOffer(N); }
    void Deny_Add();

    static void bind(Binder<Mini_Bus_Player>& b);
    // Paint gate N (1..10) and offer panel N.
    ObjRef& paintGate(int n);
    ObjRef& offerPanel(int n);
    // Back to the launch values: no instance, no pending reward.
    static void resetStatics();
    // The mini-bus step of the reward dispatch: paint gate N's collider enabled per pending offer.
    static void registerRewards();

    // Tag and routine name of offer, gate and stop N, as the scene and the logs spell them.
    static std::string offerTag(int n);
    static std::string gateTag(int n);
    static std::string noNetRoutineName(int n);
    static std::string opName(int n);

    // The rows in the order they are tested on every entry (see enterVolume).
    using TriggerRow = bw::TriggerRow<Mini_Bus_Player>;
    static std::span<const TriggerRow> triggerTable();

private:
    MiniBusGamePlay& gp() const { return Bus_GamePlayRef.get(); }
    Rigidbody& body() const;
    void repaint(int gate);
    void acceptOffer(int n);
    Routine NoNet_Panel(int n);

    // Stop-sequence terms.
    void begin(int marker) const;
    void driveOn() const;
    void stopEngine() const;
    // The end of levels 0..2: rain off, engine off, a black fade, then payOff.
    Routine closeLevel();
    // The loading cover, the interstitial, then the completion.
    Routine payOff(bool soundBeforePanel);
    void completion(bool soundBeforePanel);

    Routine Level01();
    Routine Level02();
    Routine Level03();
    Routine Level04();
    Routine Level05();
    Routine Level_01();
    Routine Level_02();
    Routine Level_03();
    Routine Level_04();
    Routine Level_05();
};

}  // namespace bw
