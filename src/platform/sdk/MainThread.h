#pragma once
// Handing SDK callbacks to the main thread.
//
//   sdk.initialise(onMainThread<const InitStatus&>(*this, [](AdsManager& m, const InitStatus&) {
//       m.OnInitializationComp();
//   }));
//
// The wrapped handler may be called on any thread. It copies its arguments
// into a task queued with World::post, which the main thread runs at the
// start of the next frame; the task calls fn only if the owner's object
// still exists then. Nothing else runs off the main thread.
#include "platform/runtime/GameObject.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace bw {

class World;

// World::post, for the handlers below without the world's header.
void postToMainThread(World& world, std::function<void()> task);

template <typename... A, typename C, typename F>
std::function<void(A...)> onMainThread(C& owner, F fn)
{
    World* world = &owner.world();
    CompRef<C> self(&owner);
    return [world, self, fn = std::move(fn)](A... args) {
        postToMainThread(*world, [self, fn, ... copies = std::decay_t<A>(args)]() mutable {
            if (C* c = self.tryGet()) fn(*c, copies...);
        });
    };
}

}  // namespace bw
