#pragma once
// Small terms the city-bus scripts share: the bus driven, showing and hiding
// scene objects, and walking a person or animal (its animator bool on, its path follower on).
#include "core/CrossSceneState.h"
#include "core/SceneAccess.h"
#include "platform/paths/PathFollower.h"
#include "platform/services/Animator.h"

#include <initializer_list>
#include <string>

namespace bw::city {

// The garage bus being driven, 0 to 2.
inline int busIndex()
{
    return CrossSceneState::_index;
}

inline void show(ObjRef o)
{
    o->setActive(true);
}
inline void hide(ObjRef o)
{
    o->setActive(false);
}

inline Animator& animatorOf(ObjRef o)
{
    return componentOf<Animator>(o, "Animator");
}
inline PathFollower& followerOf(ObjRef o)
{
    return componentOf<PathFollower>(o, "PathFollower");
}

// Walk X with B, the animator and the follower on X itself.
inline void walk(ObjRef who, const std::string& boolName)
{
    animatorOf(who).setBool(boolName, true);
    followerOf(who).setEnabled(true);
}

// Walks people[first], people[first + 1], ... each with the next of bools.
template <typename Walker = void (*)(ObjRef, const std::string&)>
void walkFrom(const ObjList& people, long long first, std::initializer_list<const char*> bools, Walker walker = walk)
{
    long long i = first;
    for (const char* b : bools) walker(people[i++], b);
}

}  // namespace bw::city
