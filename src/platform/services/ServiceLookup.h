#pragma once
// How the free service accessors (device(), audio(), ...) find their
// system on the current world.
#include "platform/runtime/World.h"

#include <stdexcept>
#include <string>

namespace bw {

// The world's system S; throws std::logic_error naming it when the world has none.
template <typename S>
S& requireService(const World& world, const char* name)
{
    S* s = world.system<S>();
    if (s == nullptr)
        throw std::logic_error(std::string("no ") + name + " service in this world (installServices was not called)");
    return *s;
}

// The same on the current world.
template <typename S>
S& currentService(const char* name)
{
    const World* w = World::currentOrNull();
    if (w == nullptr) throw std::logic_error(std::string("no world exists to find the ") + name + " service in");
    return requireService<S>(*w, name);
}

}  // namespace bw
