#pragma once
// Finding an object the way scenarios and tests name it.
#include "platform/runtime/World.h"

#include <string_view>

namespace bw {

// A slash path from a root ("Canvas/Menu/Play"), or else the first object
// with that name in creation order; inactive objects included. Null when
// nothing matches.
ObjRef resolvePath(World& world, std::string_view pathOrName);

}  // namespace bw
