// Looking an object up by slash path, then by name.
#include "platform/scene/ResolvePath.h"

namespace bw {

ObjRef resolvePath(World& world, std::string_view pathOrName)
{
    if (pathOrName.empty()) return {};
    if (const ObjRef byPath = world.findByPath(pathOrName); !byPath.isNull()) return byPath;
    return world.findByName(pathOrName, true);
}

}  // namespace bw
