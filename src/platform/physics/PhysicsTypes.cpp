// Registers the physics component classes for scene files.
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace bw {

void registerPhysicsTypes()
{
    static const bool done = [] {
        auto& r = TypeRegistry::get();
        r.add<Collider>("Collider");
        r.add<BoxCollider>("BoxCollider");
        r.add<Rigidbody>("Rigidbody");
        return true;
    }();
    (void)done;
}

}  // namespace bw
