#pragma once
// The bus: a Bullet raycast vehicle on the object's Rigidbody (the chassis
// shape comes from its colliders).
//
// Engine. While the engine runs, the accelerator drives the rear wheels
// with engineTorque * gearRatio / wheelRadius newtons, fading to nothing over
// the last 3.6 km/h below maxSpeed: no drive force at or beyond it. The
// brake pedal brakes while the bus rolls forward and, with the engine
// running, reverses (up to reverseSpeed) once it stands; the accelerator
// brakes a bus rolling backwards. With the engine stopped there is no drive
// force at all and the bus rolls out under its drag and rolling resistance;
// the brakes still work. Torque and maximum speed are read every physics
// step, so a value written at run time takes effect at once.
//
// Input comes only through the on-screen driving controls: the object named
// by `controls`, shown and hidden by the level. While it is hidden (or none
// is named) neither the player nor the autopilot drives: no pedal, no
// steering, as on a phone when the controls are away. The player's input is
// the DrivingControls component on that object or its children; an engaged
// autopilot replaces it.
//
// Coordinates: the object's +z is forward, +x to the right, +y up.
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"
#include "platform/vehicle/TurnCache.h"

#include <memory>
#include <vector>


namespace bw {

class DrivingControls;
class RaycastVehicle;

// One step's driving commands. Steer is -1 (full left) to 1 (full right).
struct DriveInput {
    double throttle = 0;
    double brake = 0;
    double steer = 0;
    bool handbrake = false;
    bool operator==(const DriveInput&) const = default;
};

class VehicleController : public Component, public PhysicsAction {
public:
    VehicleController();
    ~VehicleController() override;

    // ---- engine and brakes ----
    bool engineOn = false;
    double engineTorque = 650;   // N m at the engine
    double maxSpeed = 80;        // km/h
    double gearRatio = 9;        // engine turns per wheel turn
    double reverseSpeed = 12;    // km/h
    double brakeForce = 60000;   // N at the full pedal
    double rollingResistance = 0.012;  // rolling force per unit of weight
    double airDragArea = 5.0;          // drag coefficient times frontal area, m^2

    // ---- steering ----
    double maxSteerAngle = 35;       // degrees, at a standstill
    double highSpeedSteerAngle = 8;  // degrees, at 80 km/h and above
    double steerSpeed = 90;          // degrees per second the wheels turn

    // ---- wheels and suspension ----
    // Wheel models; where they stand gives the wheels' places. Without them
    // the axles below are used (object frame, metres).
    ObjList frontWheels;
    ObjList rearWheels;
    double frontAxle = 3.8;
    double rearAxle = -2.8;
    double trackWidth = 2.1;
    double axleHeight = 0.5;  // wheel centres above the object's origin
    double wheelRadius = 0.5;
    double suspensionTravel = 0.35;
    double suspensionStiffness = 20;  // per unit of mass
    double suspensionDamping = 2.3;
    double suspensionCompression = 4.4;
    double tyreGrip = 1.6;
    double rollInfluence = 0.1;

    // The on-screen driving controls (see above).
    ObjRef controls;

    // ---- the cab ----
    // The steering wheel model, turned from its rest pose about its own z
    // axis (its column) by steeringRatio times the front wheels' angle, at
    // most steeringLock degrees either way. None: nothing turns.
    ObjRef steeringWheel;
    double steeringRatio = 12;
    double steeringLock = 450;  // degrees
    // An object on the bus where the driver's eyes are: the driver view
    // looks from it, along its forward axis.
    ObjRef driverEyes;

    // ---- what the game scripts call ----
    void startEngine() { engineOn = true; }
    void stopEngine() { engineOn = false; }
    bool engineRunning() const { return engineOn; }
    Rigidbody& rigidbody() const;  // throws MissingReference without one
    double drag() const { return rigidbody().drag; }
    void setDrag(double drag) { rigidbody().drag = drag; }

    // Speed along the bus's forward axis (negative when reversing).
    double forwardSpeed() const;
    double speedKmh() const { return forwardSpeed() * 3.6; }
    bool controlsShown() const;
    // The input applied in the last physics step.
    const DriveInput& lastInput() const { return applied_; }
    // Front wheels' angle in degrees (positive to the right), and the most
    // the steering allows at the current speed.
    double steerAngle() const { return steerAngle_; }
    double steerLimit() const;
    double steerLimitAt(double forwardSpeed) const;  // the same, for a speed already read
    // The steering wheel's turn for the front wheels' angle, in degrees
    // (positive to the right, clockwise as the driver sees it).
    double steeringWheelAngle() const;
    // Axles in the object's frame, along z.
    double frontAxleZ() const { return frontZ_; }
    double rearAxleZ() const { return rearZ_; }
    int wheelsOnGround() const;

    // Used by the autopilot: the input it wants for the next step.
    void setAutopilotInput(const DriveInput& input)
    {
        autopilot_ = input;
        autopilotEngaged_ = true;
    }
    void clearAutopilotInput() { autopilotEngaged_ = false; }
    bool autopilotEngaged() const { return autopilotEngaged_; }

    void beforePhysicsStep(double dt) override;
    void onEnable() override;
    void onDisable() override;
    void onLateUpdate() override;

    static void bind(Binder<VehicleController>& b);

private:
    struct Wheel {
        ObjRef model;
        Vec3 rest;     // wheel centre at rest, object frame
        Quat restRot;  // model's rotation relative to the bus
        bool front;
        std::uint64_t placed = 0;  // the model's world pose version once placed
    };

    // The object's Rigidbody, looked up once found (components stay as long as their object).
    Rigidbody* body() const;
    void build();
    DriveInput gatherInput(double dt);
    DrivingControls* findControls() const;

    mutable Rigidbody* rb_ = nullptr;
    std::unique_ptr<RaycastVehicle> vehicle_;
    std::vector<Wheel> wheels_;
    bool wheelsCaptured_ = false;
    Vec3 com_;
    double frontZ_ = 0, rearZ_ = 0;
    std::uint64_t teleports_ = 0;
    std::uint64_t shapeRevision_ = 0;
    double steerAngle_ = 0;
    // The wheel models' turns: the front axle's steering, and each axle's
    // spin (the rear wheels' steering turn is the constant zero turn).
    TurnCache frontSteer_{Vec3::up()};
    TurnCache frontSpin_{Vec3::right()};
    TurnCache rearSpin_{Vec3::right()};
    double buttonSteer_ = 0;
    DriveInput applied_;
    DriveInput autopilot_;
    bool autopilotEngaged_ = false;
    bool warnedNoBody_ = false;
    // Grows with each change of the wheels' springs and spin; with the bus's
    // world pose version and the steering angle as the wheel models were
    // last placed.
    std::uint64_t wheelMoves_ = 0;
    std::uint64_t placedMoves_ = ~std::uint64_t{0};
    std::uint64_t placedPose_ = 0;
    double placedSteer_ = 0;
    // The steering wheel's rest rotation (in its parent's frame), taken when first turned, and its last turn.
    bool steeringCaptured_ = false;
    Quat steeringRest_;
    double placedWheelTurn_ = 0;
};

// Registers the vehicle package's components for scene files (and those of
// the physics and path modules they use). Safe to call again.
void registerVehicleTypes();

}  // namespace bw
