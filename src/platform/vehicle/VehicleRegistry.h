#pragma once
// The scene's register of what the player drives and looks through. Only
// scenes with driving have one; scripts ask for it and skip their vehicle
// steps when there is none:
//   if (auto* reg = VehicleRegistry::find(world())) reg->activeVehicle()->stopEngine();
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace bw {

class DriveCamera;
class VehicleController;
class World;

class VehicleRegistry : public Component {
public:
    // Named in the scene, or left empty to take the first active one.
    CompRef<VehicleController> playerVehicle;
    CompRef<DriveCamera> driveCamera;

    // The first active registry of the world, or null.
    static VehicleRegistry* find(World& world);

    // The named vehicle while it is active, else the first active vehicle of
    // the scene; null when no vehicle is active.
    VehicleController* activeVehicle() const;
    // The named rig, else the first active one; null when there is none.
    DriveCamera* activeCamera() const;
    void setActiveVehicle(VehicleController* vehicle);

    static void bind(Binder<VehicleRegistry>& b);
};

}  // namespace bw
