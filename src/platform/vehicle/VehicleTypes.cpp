// Registers the vehicle package's component classes for scene files.
#include "platform/paths/PathFollower.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/DriveCamera.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/RainDropEffect.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRegistry.h"

namespace bw {

// Adds the driving components to the shared type registry under the names scene files use, after
// the physics and path modules have registered theirs.
void registerVehicleTypes()
{
    // The initializer of a function-local static completes only once, even with concurrent
    // callers, so later calls register nothing again.
    static const bool done = [] {
        registerPhysicsTypes();
        registerPathTypes();
        auto& r = TypeRegistry::get();
        r.add<VehicleController>("VehicleController");
        r.add<VehicleRegistry>("VehicleRegistry");
        r.add<DriveCamera>("DriveCamera");
        r.add<RainDropEffect>("RainDropEffect");
        r.add<DrivingControls>("DrivingControls");
        r.add<Autopilot>("Autopilot");
        r.add<AutopilotRoute>("AutopilotRoute");
        return true;
    }();
    (void)done;
}

}  // namespace bw
