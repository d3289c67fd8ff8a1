// Finding a world's registry, and the vehicle and camera that are active.
#include "platform/vehicle/VehicleRegistry.h"

#include "platform/runtime/World.h"
#include "platform/vehicle/DriveCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace bw {

// Resolves the player's vehicle and camera afresh at each call: a reference set in the scene or by
// setActiveVehicle comes first, and a search of the world stands in when it gives nothing usable.
// The result of a search is not stored.
void VehicleRegistry::bind(Binder<VehicleRegistry>& b)
{
    b.field("playerVehicle", &VehicleRegistry::playerVehicle).field("driveCamera", &VehicleRegistry::driveCamera);
}

VehicleRegistry* VehicleRegistry::find(World& world)
{
    return world.findObjectOfType<VehicleRegistry>();
}

VehicleController* VehicleRegistry::activeVehicle() const
{
    if (VehicleController* v = playerVehicle.tryGet(); v != nullptr && v->isActiveAndEnabled()) return v;
    return world().findObjectOfType<VehicleController>();
}

DriveCamera* VehicleRegistry::activeCamera() const
{
    // Unlike the vehicle, a named camera is returned without checking that it is active.
    if (DriveCamera* c = driveCamera.tryGet()) return c;
    return world().findObjectOfType<DriveCamera>();
}

void VehicleRegistry::setActiveVehicle(VehicleController* vehicle)
{
    playerVehicle = CompRef<VehicleController>(vehicle);
}

}  // namespace bw
