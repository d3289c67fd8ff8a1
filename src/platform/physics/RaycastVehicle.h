#pragma once
// A vehicle whose wheels hang from springs under a rigid body and find the
// ground with rays: the physics module's raycast vehicle, so that a driving
// controller needs no physics-library types. The rays are exact against the
// world's solid boxes and never hit the chassis itself or a trigger volume;
// the solids under the chassis are gathered once per update, before the rays.
//
// Built for the chassis's body as the physics world has built it: rebuild
// the vehicle when drives() turns false or the body's shape revision grows.
#include "platform/runtime/Math.h"

#include <memory>

namespace bw {

class PhysicsWorld;
class Rigidbody;

class RaycastVehicle {
public:
    struct Suspension {
        double stiffness = 0;
        double damping = 0;
        double compression = 0;
        double tyreGrip = 0;  // friction slip of the tyres
        double travel = 0;    // metres
        double maxForce = 0;  // newtons per wheel
    };

    // The chassis's body must be built (hasBody).
    RaycastVehicle(PhysicsWorld& physics, Rigidbody& chassis, const Suspension& suspension);
    ~RaycastVehicle();
    RaycastVehicle(const RaycastVehicle&) = delete;
    RaycastVehicle& operator=(const RaycastVehicle&) = delete;

    // Whether the physics world has built rb's body yet.
    static bool hasBody(const Rigidbody& rb);
    // Still the vehicle of rb's current body.
    bool drives(const Rigidbody& rb) const;

    // A wheel hanging down from its connection point in the chassis frame (the
    // body's centre of mass, axes of the object), with its axle along -x.
    void addWheel(const Vec3& connection, double restLength, double radius, bool front, double rollInfluence);
    int wheelCount() const;

    // The chassis: its centre of mass in the world, velocity, mass; a force
    // through its centre for the next step.
    Vec3 chassisCenter() const;
    Vec3 chassisVelocity() const;
    double chassisMass() const;
    void pushChassis(const Vec3& force);
    // Sleep: a chassis left to rest falls asleep once it has stood still for
    // two seconds (the physics world's thresholds); woken, it stays awake
    // until it is let rest again. A sleeping chassis needs no update.
    void wakeChassis();
    void letChassisRest();
    bool chassisAsleep() const;

    // Springs at rest and wheels without spin, after the chassis was placed.
    void resetSuspension();
    void setSteering(int wheel, double radians);
    void setEngineForce(int wheel, double newtons);
    void setBrake(int wheel, double impulse);
    // Gathers the solids within reach below and around the chassis, then
    // steps the wheels: springs, tyre forces and spin.
    void update(double dt, double reach);

    // Where a wheel is, in the chassis frame: its connection point, the
    // spring's present length, and its spin in radians.
    Vec3 connection(int wheel) const;
    double suspensionLength(int wheel) const;
    double rotation(int wheel) const;
    // The wheel's ray found the ground in the last update.
    bool onGround(int wheel) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bw
