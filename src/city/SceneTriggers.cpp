// The city scene's small scripts: boarding volumes, parking bays, traffic sensors, the police light.
#include "city/SceneTriggers.h"

#include "city/GamePlay.h"
#include "core/CrossSceneState.h"
#include "core/SceneAccess.h"
#include "core/SceneTerms.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Log.h"
#include "platform/services/Animator.h"

namespace bw {

const char* boardingTag(int levelNo)
{
    static const char* const kTags[] = {"Peoples_in_Bus", "Peoples_in_Bus_2", "Peoples_in_Bus_3", "Peoples_in_Bus_4",
                                        "Peoples_in_Bus_5"};
    // Level 4 gives "Peoples_in_Bus_5"; -1 or 5 gives null, which callers must test before
    // comparing.
    return levelNo >= 0 && levelNo < 5 ? kTags[levelNo] : nullptr;
}

namespace {

bool isBoardingWalker(const TriggerShape& other)
{
    // A true result also proves that LevelNo is 0 to 4, which characterdestroy relies on when it
    // indexes its five seat lists.
    const char* tag = boardingTag(CrossSceneState::LevelNo);
    return tag != nullptr && other.compareTag(tag);
}

// Hides the walker and shows the seat model at the new count; a walker
// beyond the last seat model is hidden and no seat is shown.
void seat(TriggerShape& other, ObjList& seats, int& count)
{
    Log::get().info("triggered");
    hide(other.gameObject().ref());
    // Raised before it is used, so from 0 the first walker gets seats[1] and entry 0 is not shown.
    // A list of 7 entries seats six; the seventh walker brings the count to 7 and no seat appears.
    count += 1;
    if (count < seats.length()) show(seats[count]);
}

}  // namespace

// ---- boarding ---------------------------------------------------------------------

void characterdestroy::bind(Binder<characterdestroy>& b)
{
    // The scene may set count, which moves the first seat filled: a start of 2 begins at seat 3.
    b.field("gameplay", &characterdestroy::gameplay).required().field("count", &characterdestroy::count);
}

void characterdestroy::onTriggerEnter(TriggerShape& other)
{
    if (!isBoardingWalker(other)) return;
    GamePlay& g = gameplay.get();
    ObjList* const seatsByLevel[] = {&g.Bus_Sitting1, &g.Bus_Sitting2, &g.Bus_Sitting3, &g.Bus_Sitting4,
                                     &g.Bus_Sitting5};
    // The count is not reset here, so a second boarding in the same level carries on from the
    // seats already filled.
    seat(other, *seatsByLevel[CrossSceneState::LevelNo], count);
}

void Bus02characterdestroy::bind(Binder<Bus02characterdestroy>& b)
{
    b.field("Bus02Ref", &Bus02characterdestroy::Bus02Ref).required().field("count1", &Bus02characterdestroy::count1);
}

void Bus02characterdestroy::onTriggerEnter(TriggerShape& other)
{
    if (!isBoardingWalker(other)) return;
    // Bus 1 has one seat list for all levels, so only the tag test depends on the level.
    seat(other, Bus02Ref->SitPersonsBus02, count1);
}

// ---- parking bay ----------------------------------------------------------------------

void ParkingPoint::bind(Binder<ParkingPoint>&) {}

void ParkingPoint::onTriggerStay(TriggerShape& other)
{
    if (!other.compareTag("Player")) return;
    Animator& a = componentOf<Animator>(object(), "Animator");
    // Stay events repeat while the bus is inside, so the same values are set again and again
    // without harm. The two bools are kept opposite, and onTriggerExit swaps them.
    a.setBool("Inside", true);
    a.setBool("Outside", false);
}

void ParkingPoint::onTriggerExit(TriggerShape& other)
{
    if (!other.compareTag("Player")) return;
    Animator& a = componentOf<Animator>(object(), "Animator");
    a.setBool("Outside", true);
    a.setBool("Inside", false);
}

// ---- traffic sensor -------------------------------------------------------------------

namespace {

bool holdsTraffic(const TriggerShape& other)
{
    return other.compareTag("Player") || other.compareTag("Trailer");
}

}  // namespace

void TrafficStop::bind(Binder<TrafficStop>&) {}

void TrafficStop::onTriggerEnter(TriggerShape& other)
{
    // Making its own body kinematic stops forces from driving the vehicle. A second arrival sets
    // the same value again and changes nothing.
    if (holdsTraffic(other)) componentOf<Rigidbody>(object(), "Rigidbody").isKinematic = true;
}

void TrafficStop::onTriggerExit(TriggerShape& other)
{
    // Nothing is counted: the first to leave lets the vehicle go.
    if (holdsTraffic(other)) componentOf<Rigidbody>(object(), "Rigidbody").isKinematic = false;
}

// ---- police light ----------------------------------------------------------------------

void PoliceLIght::bind(Binder<PoliceLIght>& b)
{
    b.field("RedLight", &PoliceLIght::RedLight).required()
        .field("BlueLight", &PoliceLIght::BlueLight).required()
        .field("WithTime", &PoliceLIght::WithTime);
}

void PoliceLIght::onStart()
{
    // Started once; the loop inside Blink has no exit of its own.
    startRoutine("Blink", Blink());
}

Routine PoliceLIght::Blink()
{
    for (;;) {
        // The wait comes first, so the lamps keep their scene state for one WithTime before blue
        // replaces red. At 0.2 seconds a full cycle lasts 0.4.
        co_await wait(WithTime);
        hide(RedLight);
        show(BlueLight);
        co_await wait(WithTime);
        show(RedLight);
        hide(BlueLight);
    }
}

}  // namespace bw
