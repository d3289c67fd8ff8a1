// What the mini bus does on entering each kind of tagged volume, and the paint
// offers.
#include "minibus/MiniBusPlayer.h"

#include "ads/RewardDispatch.h"
#include "core/Ads.h"
#include "core/SceneAccess.h"
#include "core/SceneTerms.h"
#include "minibus/MiniBusGamePlay.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/FailureEndsStep.h"
#include "platform/runtime/SessionReset.h"
#include "platform/services/Device.h"

#include <string>
#include <utility>

namespace bw {

// These statics belong to the class, so they outlive a single bus object; resetStatics returns
// both to their launch values.
CompRef<Mini_Bus_Player> Mini_Bus_Player::Instance;
std::array<bool, Mini_Bus_Player::kOffers> Mini_Bus_Player::mat{};

namespace {
// The comma expression exists for its side effect: initialising this constant registers
// resetStatics during static initialisation, and the stored true is only a carrier.
const bool resetWithEachSession = (SessionReset::add("Mini_Bus_Player", &Mini_Bus_Player::resetStatics), true);
}  // namespace

namespace {

using P = Mini_Bus_Player;

// Pointers to members let one number select a field. Entry n - 1 is offer n, and kPanels must keep
// the same order, because a gate and its panel are matched by position alone.
constexpr ObjRef P::*kGates[P::kOffers] = {&P::Other1, &P::Other2, &P::Other3, &P::Other4, &P::Other5,
                                           &P::Other6, &P::Other7, &P::Other8, &P::Other9, &P::Other10};
constexpr ObjRef P::*kPanels[P::kOffers] = {&P::RewardedAdd,  &P::RewardedAdd2, &P::RewardedAdd3, &P::RewardedAdd4,
                                            &P::RewardedAdd5, &P::RewardedAdd6, &P::RewardedAdd7, &P::RewardedAdd8,
                                            &P::RewardedAdd9, &P::RewardedAdd10};

// Paint gates 1, 5, 9 give the first set, 2, 6, 10 the second, 3, 7 the
// third and 4, 8 the fourth: a body paint and a door paint each.
struct PaintSet {
    MaterialRef P::*body;
    MaterialRef P::*door;
};
// The body numbering is rotated against the doors: the first three sets use body paints 2, 3 and
// 4, and the fourth goes back to MiniCoach_Material1, while the door paints run 1 to 4 in order.
constexpr PaintSet kPaints[] = {
    {&P::MiniCoach_Material2, &P::MiniCoachDoor1_Material5},
    {&P::MiniCoach_Material3, &P::MiniCoachDoor2_Material6},
    {&P::MiniCoach_Material4, &P::MiniCoachDoor3_Material7},
    {&P::MiniCoach_Material1, &P::MiniCoachDoor4_Material8},
};

// Offer N's number in its names: none for the first, N for the others.
std::string suffix(int n)
{
    return n == 1 ? std::string() : std::to_string(n);
}

// True for just the two reachable states, mobile data or local network; any other value counts as
// offline here.
bool online(const Device& device)
{
    const NetworkReachability net = device.network();
    return net == NetworkReachability::ReachableViaCarrierDataNetwork ||
           net == NetworkReachability::ReachableViaLocalAreaNetwork;
}

// The offer number is a template argument of rewardedAdd, so a run-time loop can't supply it. The
// fold over the index sequence instantiates one operation per offer: I = 0 binds "rewarded_Add" to
// rewardedAdd<1>, I = 9 binds "rewarded_Add10" to rewardedAdd<10>.
template <std::size_t... I>
void bindAcceptOps(Binder<P>& b, std::index_sequence<I...>)
{
    (b.op(P::opName(static_cast<int>(I) + 1), &P::rewardedAdd<static_cast<int>(I) + 1>), ...);
}

}  // namespace

std::string Mini_Bus_Player::offerTag(int n)
{
    // Unlike the names built with suffix, the first offer's tag carries its number:
    // "trigger_Checkpoint1".
    return "trigger_Checkpoint" + std::to_string(n);
}
std::string Mini_Bus_Player::gateTag(int n)
{
    return "Mini_Check_Point" + suffix(n);
}
std::string Mini_Bus_Player::noNetRoutineName(int n)
{
    return "NoNet_Panel" + suffix(n);
}
std::string Mini_Bus_Player::opName(int n)
{
    return "rewarded_Add" + suffix(n);
}

void Mini_Bus_Player::bind(Binder<Mini_Bus_Player>& b)
{
    // Required because gp() dereferences it without a check of its own.
    b.field("Bus_GamePlayRef", &P::Bus_GamePlayRef).required()
        .field("Mini_Check_Point", &P::Mini_Check_Point)
        .field("Gate", &P::Gate);
    for (int n = 1; n <= kOffers; ++n) b.field("Other" + std::to_string(n), kGates[n - 1]).required();
    b.field("MiniCoach_Mesh1", &P::MiniCoach_Mesh1).required()
        .field("MiniCoach_Mesh2", &P::MiniCoach_Mesh2).required()
        .field("MiniCoach_Mesh3", &P::MiniCoach_Mesh3).required()
        .field("MiniCoach_Material1", &P::MiniCoach_Material1).required()
        .field("MiniCoach_Material2", &P::MiniCoach_Material2).required()
        .field("MiniCoach_Material3", &P::MiniCoach_Material3).required()
        .field("MiniCoach_Material4", &P::MiniCoach_Material4).required()
        .field("MiniCoachDoor1_Material5", &P::MiniCoachDoor1_Material5).required()
        .field("MiniCoachDoor2_Material6", &P::MiniCoachDoor2_Material6).required()
        .field("MiniCoachDoor3_Material7", &P::MiniCoachDoor3_Material7).required()
        .field("MiniCoachDoor4_Material8", &P::MiniCoachDoor4_Material8).required()
        .field("Comp_Level_Coins", &P::Comp_Level_Coins).required()
        .field("Coins", &P::Coins).required()
        .field("getcoins", &P::getcoins)
        .field("NoInternetPopUp", &P::NoInternetPopUp).required();
    for (int n = 1; n <= kOffers; ++n) b.field("RewardedAdd" + suffix(n), kPanels[n - 1]).required();
    // The binding keeps the address of an array element, which stays valid because mat is a static
    // array of fixed size.
    for (int n = 1; n <= kOffers; ++n) b.staticField("mat" + std::to_string(n), &mat[n - 1]);
    bindAcceptOps(b, std::make_index_sequence<kOffers>{});
    b.op("Deny_Add", &P::Deny_Add);
}

// Returns the field itself, not a copy, so the gate rows of the trigger table can assign through
// it. The range check matters because kGates is indexed without one.
ObjRef& Mini_Bus_Player::paintGate(int n)
{
    if (n < 1 || n > kOffers) throw IndexOutOfRange("no paint gate " + std::to_string(n));
    return this->*kGates[n - 1];
}

ObjRef& Mini_Bus_Player::offerPanel(int n)
{
    if (n < 1 || n > kOffers) throw IndexOutOfRange("no offer panel " + std::to_string(n));
    return this->*kPanels[n - 1];
}

void Mini_Bus_Player::resetStatics()
{
    Instance = {};
    mat.fill(false);
}

void Mini_Bus_Player::registerRewards()
{
    // A request is granted once, and only while the mini-bus scene that made
    // it is loaded; a request left behind in a scene that is gone is dropped,
    // so it never blocks or repeats the rewards of other screens.
    std::vector<PendingReward> entries;
    // Each entry captures only the number n and looks up Instance when it is called. No entry
    // therefore holds on to a particular bus, and the same registration serves whichever one is
    // published at that moment.
    for (int n = 1; n <= kOffers; ++n) {
        entries.push_back(PendingReward{
            "Mini_Bus_Player.mat" + std::to_string(n),
            [n] { return mat[n - 1]; },
            [] { return Instance.alive(); },
            [n] { componentOf<BoxCollider>(Instance->paintGate(n), "BoxCollider").setEnabled(true); },
            [n] { mat[n - 1] = false; },
        });
    }
    RewardDispatch::setGroup(RewardGroup::MiniBusOffers, std::move(entries));
}

Rigidbody& Mini_Bus_Player::body() const
{
    return componentOf<Rigidbody>(object(), "Rigidbody");
}

// ---- engine-called handlers --------------------------------------------------------

void Mini_Bus_Player::onStart()
{
    Instance = CompRef<Mini_Bus_Player>(this);
}

void Mini_Bus_Player::onDestroy()
{
    // A gone instance is not live anyway; letting go of it keeps a later
    // world's objects from ever being taken for it.
    Mini_Bus_Player* current = Instance.tryGet();
    // The comparison protects a successor: if another bus has already published itself in onStart,
    // destroying this one leaves that reference in place.
    if (current == nullptr || current == this) Instance = {};
}

void Mini_Bus_Player::onUpdate()
{
    // This can take the pop-up away before NoNet_Panel's three seconds are over if the connection
    // returns; the routine still brings the offer panel back at its end.
    if (online(device())) hide(NoInternetPopUp);
}

void Mini_Bus_Player::onTriggerEnter(TriggerShape& other)
{
    failureEndsStepSilently([&] { enterVolume(*this, triggerTable(), other.gameObject()); });
}

void Mini_Bus_Player::onTriggerExit(TriggerShape& other)
{
    failureEndsStepSilently([&] {
        GameObject& volume = other.gameObject();
        if (volume.tag() != "Gate") return;
        // Gate is set again on leaving, so the gate that closes is the one just left, even if
        // another gate was entered in between.
        Gate = volume.ref();
        Animator& a = componentOf<Animator>(Gate, "Animator");
        a.setBool("Open", false);
        a.setBool("Close", true);
    });
}

// The rows are built on the first call and shared from then on. They must not capture an instance,
// which is why each action receives the bus as its parameter p.
std::span<const Mini_Bus_Player::TriggerRow> Mini_Bus_Player::triggerTable()
{
    // A row with a drag is a stop entry; an offer holds the bus without hiding its volume.
    static const std::vector<TriggerRow> rows = [] {
        constexpr double kOfferDrag = 8;
        constexpr double kStopDrag = 5;
        std::vector<TriggerRow> t;
        for (int n = 1; n <= kOffers; ++n) {
            t.push_back({offerTag(n), 0, [n](P& p, GameObject& volume) {
                             p.body().drag = kOfferDrag;
                             // The drag is already raised when this lookup runs, so a volume
                             // without a box still slows the bus before the exception leaves the
                             // action.
                             BoxCollider* box = volume.getComponentInChildren<BoxCollider>();
                             if (box == nullptr) throw MissingReference("'" + volume.path() + "' has no BoxCollider");
                             box->setEnabled(false);
                             show(p.offerPanel(n));
                         }});
        }
        for (int n = 1; n <= kOffers; ++n) {
            t.push_back({gateTag(n), 0, [n](P& p, GameObject& volume) {
                             // The reference now follows the volume actually hit, so a reward
                             // granted later enables the collider of this object, whatever the
                             // scene had assigned.
                             p.paintGate(n) = volume.ref();
                             // With its collider off the gate can't repaint the bus a second time;
                             // the granted reward is what turns it on again.
                             componentOf<BoxCollider>(volume.ref(), "BoxCollider").setEnabled(false);
                             hide(volume.child(0));
                             hide(volume.child(1));
                             show(volume.child(2));
                             p.repaint(n);
                         }});
        }
        // The order is tied to AciveSounds: the position of a tag here is the index of the sound
        // object shown.
        const char* const voices[] = {"WhetherSound", "EnjoyTheJourney", "weareneardestination"};
        for (int k = 0; k < 3; ++k)
            t.push_back({voices[k], 0, [k](P& p, GameObject&) { show(p.gp().AciveSounds[k]); }});
        // Both bools are written on entry and again, reversed, in onTriggerExit, so they stay
        // opposites.
        t.push_back({"Gate", 0, [](P& p, GameObject& volume) {
                         p.Gate = volume.ref();
                         Animator& a = componentOf<Animator>(p.Gate, "Animator");
                         a.setBool("Open", true);
                         a.setBool("Close", false);
                     }});
        // Stop rows leave the action empty and name a routine instead. A tag without the second
        // underscore is a level's middle stop, one with it the end stop.
        const TriggerRow stops[] = {
            {"Mini_Level01", kStopDrag, {}, BW_NAMED_ROUTINE(P, Level01)},
            {"Mini_Level_01", kStopDrag, {}, BW_NAMED_ROUTINE(P, Level_01)},
            {"Mini_Level02", kStopDrag, {}, BW_NAMED_ROUTINE(P, Level02)},
            {"Mini_Level_02", kStopDrag, {}, BW_NAMED_ROUTINE(P, Level_02)},
            {"Mini_Level03", kStopDrag, {}, BW_NAMED_ROUTINE(P, Level03)},
            {"Mini_Level_03", kStopDrag, {}, BW_NAMED_ROUTINE(P, Level_03)},
            {"Mini_Level04", kStopDrag, {}, BW_NAMED_ROUTINE(P, Level04)},
            {"Mini_Level_04", kStopDrag, {}, BW_NAMED_ROUTINE(P, Level_04)},
            {"Mini_Level05", kStopDrag, {}, BW_NAMED_ROUTINE(P, Level05)},
            {"Mini_Level_05", kStopDrag, {}, BW_NAMED_ROUTINE(P, Level_05)},
        };
        t.insert(t.end(), std::begin(stops), std::end(stops));
        return t;
    }();
    return rows;
}

void Mini_Bus_Player::repaint(int gate)
{
    // Gates cycle through the four sets. Gate 7 gives (7 - 1) % 4 = 2, the third set:
    // MiniCoach_Material4 with MiniCoachDoor3_Material7. Gate 10 gives 9 % 4 = 1, the second set.
    // Both door meshes get the same paint.
    const PaintSet& paint = kPaints[(gate - 1) % 4];
    MiniCoach_Mesh1->material = this->*paint.body;
    MiniCoach_Mesh2->material = this->*paint.door;
    MiniCoach_Mesh3->material = this->*paint.door;
}

// ---- paint offers -----------------------------------------------------------------

void Mini_Bus_Player::acceptOffer(int n)
{
    // The flag records which gate the reward is for, since the ad call below carries no offer
    // number. It is set before the ad is requested, so it is in place when the reward dispatch
    // looks for it. n must be 1 to 10; the index is not checked here.
    mat[n - 1] = true;
    if (device().network() == NetworkReachability::NotReachable) {
        // Started under the offer's own routine name, so each of the ten can be told apart
        // although they share one body.
        startRoutine(noNetRoutineName(n), NoNet_Panel(n));
        return;
    }
    if (!online(device())) return;
    withAds([](AdsManager& a) {
        // When no ad is loaded nothing is shown and the call simply ends.
        if (a.checkIfRewardedInterstitialIsLoaded()) a.ShowRewardedInterstitial();
    });
}

Routine Mini_Bus_Player::NoNet_Panel(int n)
{
    show(NoInternetPopUp);
    co_await wait(3);
    // The same offer comes back once the message has been up for three seconds, so the player can
    // accept again or decline.
    show(offerPanel(n));
    hide(NoInternetPopUp);
}

void Mini_Bus_Player::Deny_Add()
{
    // One decline operation serves all ten panels and isn't told which is open, so it hides every
    // one.
    for (int n = 1; n <= kOffers; ++n) hide(offerPanel(n));
    // The time scale is global, so declining also puts the rest of the game back to normal speed.
    time().setTimeScale(1);
}

}  // namespace bw
