#pragma once
// The words the game's scripts are written in, shared by every scene:
// showing and hiding scene objects (one, some of a list by index, a range of
// a list, a whole list), showing one for a while, walking a person or animal,
// putting an object at a pose, the banners and interstitial that open a
// scene change, and the trigger table a bus's script answers its volumes with.
#include "core/CrossSceneState.h"
#include "core/SceneAccess.h"
#include "platform/paths/PathFollower.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Script.h"
#include "platform/services/Animator.h"

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace bw {

// ---- showing and hiding ------------------------------------------------------

inline void show(ObjRef o)
{
    o->setActive(true);
}
inline void hide(ObjRef o)
{
    o->setActive(false);
}
// Every object of the list, in list order.
void show(const ObjList& list);
void hide(const ObjList& list);
// The listed indices of the list, in the order given.
void show(const ObjList& list, std::initializer_list<int> indices);
void hide(const ObjList& list, std::initializer_list<int> indices);
// Indices first to last of the list, both included.
void showRange(const ObjList& list, int first, int last);
void hideRange(const ObjList& list, int first, int last);

// Shows o now and hides it after seconds of game time (the black fades, the
// timed message panels): await it inside a routine, or start it as one.
Routine showFor(ObjRef o, double seconds);
// The same for every object of a list.
Routine showFor(ObjList list, double seconds);

// ---- people and animals --------------------------------------------------------

inline Animator& animatorOf(ObjRef o)
{
    return componentOf<Animator>(o, "Animator");
}
inline PathFollower& followerOf(ObjRef o)
{
    return componentOf<PathFollower>(o, "PathFollower");
}

// Walk X with B: the animator bool B of X set true and X's path follower
// enabled, both on X itself.
void walk(ObjRef who, std::string_view boolName);
// The same with the follower on the animator's own object.
void walk(const CompRef<Animator>& walker, std::string_view boolName);
// Every walker of the list, in list order.
void walk(const List<CompRef<Animator>>& walkers, std::string_view boolName);
// The same, with the animator and the follower found on X or a child of it.
void walkInChildren(ObjRef who, std::string_view boolName);

using Walker = void (*)(ObjRef, std::string_view);
// Walks people[first], people[first + 1], ... each with the next of bools.
void walkFrom(const ObjList& people, long long first, std::initializer_list<const char*> bools, Walker walker = walk);

// ---- places ------------------------------------------------------------------

// Pose: position and rotation of at copied onto what.
inline void pose(GameObject& what, ObjRef at)
{
    what.setPose(at->position(), at->rotation());
}
inline void pose(ObjRef what, ObjRef at)
{
    pose(*what, at);
}

// The garage bus the city mode drives, 0 to 2.
inline int busIndex()
{
    return CrossSceneState::_index;
}

// ---- scene changes -----------------------------------------------------------

// The banners beside a full-screen panel (pause, loading): the top-left one,
// the top-right one when asked for, and the bottom-left rectangle.
void showPanelBanners(bool topRightToo);

// The opening of a scene change: the panel banners, 2 s, the interstitial
// (when asked for), then thenWait seconds.
struct SceneChange {
    bool topRightBanner = false;
    bool interstitial = true;
    double thenWait = 3;
};
Routine bannersThenInterstitial(SceneChange change);

// ---- trigger tables ------------------------------------------------------------

// A routine of script P and the name it is started under.
template <typename P>
struct NamedRoutine {
    const char* name = nullptr;
    Routine (P::*start)() = nullptr;
};
// A routine with the name it is started under, written once.
#define BW_NAMED_ROUTINE(P, fn) ::bw::NamedRoutine<P>{#fn, &P::fn}

// One row of a bus script's trigger table: the volume tag; the drag of a
// stop entry (0: not a stop); the row's own steps (may be empty); the
// routine it starts (may be none).
template <typename P>
struct TriggerRow {
    std::string tag;
    double stopDrag = 0;
    std::function<void(P&, GameObject& volume)> steps;
    NamedRoutine<P> routine = {};
};

// Every row is tested on every entry, in table order; a volume carries one
// tag, so at most one acts. A stop entry holds the bus with its drag and
// hides the volume, so that the stop runs once per level run. Then come the
// row's own steps, then its routine, started on the bus's script.
template <typename P>
void enterVolume(P& bus, std::span<const TriggerRow<P>> rows, GameObject& volume)
{
    const std::string& tag = volume.tag();
    for (const TriggerRow<P>& row : rows) {
        if (tag != row.tag) continue;
        if (row.stopDrag > 0) {
            componentOf<Rigidbody>(bus.object(), "Rigidbody").drag = row.stopDrag;
            hide(volume.ref());
            Log::get().infof("bus stop '{}' reached", tag);
        }
        if (row.steps) row.steps(bus, volume);
        if (row.routine.start != nullptr) bus.startRoutine(row.routine.name, (bus.*row.routine.start)());
    }
}

}  // namespace bw
