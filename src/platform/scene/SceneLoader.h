#pragma once
// Builds a scene file's objects into a world.
//
// Object keys: "name" (required; no '/'), "id" (unique in the file), "tag",
// "active" (default true), "position", "rotation" (Euler degrees [x, y, z])
// or "quaternion" [x, y, z, w], "scale" (all local), "survivesLoads" (root
// objects only), "components", "children". Component keys: "type" (a class
// registered in TypeRegistry), "enabled", and one key per bound field of the
// class (static fields excluded). Any other key, or a key given twice, is
// an error. Fields are filled in file order.
//
// A reference is a slash path from a root of the same file
// ("Canvas/Menu/Play"), "#id", or null; siblings sharing a name are reached
// by the first of them.
#include "platform/runtime/World.h"
#include "platform/scene/SceneFile.h"

#include <vector>

namespace bw {

// Creates the file's objects depth-first in file order (hooks later run in
// that order), fills every field once all objects exist (so references may
// point forward), then runs onCreate and onEnable. On any error nothing of
// the file is left in the world and SceneError is thrown, naming the file,
// the object's path, the component class and the field. Returns the roots.
std::vector<ObjRef> instantiateScene(World& world, const SceneFile& file);

}  // namespace bw
