#pragma once
// How the scripts' service accessors (device(), audio(), ...) find their
// system on the script's world.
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

}  // namespace bw
