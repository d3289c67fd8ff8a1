#pragma once
// A rigid body: the object it sits on is moved by the physics world.
//
// The fields are read at every physics step, so a script may write them at
// any time: `rb.drag = 8` holds the bus back from the next step on.
//   drag         linear drag: each step the velocity is divided by 1 + drag * step
//   isKinematic  the body stays where its object's pose puts it and pushes
//                dynamic bodies out of its way
// Non-trigger colliders on the object and on children without a body of
// their own make up its shape. Copying a pose onto the object (or an
// ancestor) moves the body there and stops it.
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

#include <cstdint>

class btRigidBody;

namespace bw {

class PhysicsWorld;
namespace detail {
struct BodyRec;
}

class Rigidbody : public Component {
public:
    double mass = 1;            // kilograms
    double drag = 0;            // linear, see above
    double angularDrag = 0.05;  // the same rule for the spin
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    // Centre of mass in the object's own frame; while automatic, the centre
    // of the colliders' volume.
    bool autoCenterOfMass = true;
    Vec3 centerOfMass;

    // Velocity of the centre of mass in metres per second; rad/s for the spin.
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    double speed() const { return velocity().length(); }
    // Adds a force (newtons, through the centre of mass) for the next step.
    void addForce(const Vec3& force);

    // How many times a pose copied onto the object has moved the body.
    std::uint64_t teleports() const;
    // Grows each time the body's shape or centre of mass is rebuilt.
    std::uint64_t shapeRevision() const;
    void onEnable() override;
    void onDisable() override;

    static void bind(Binder<Rigidbody>& b);

private:
    friend class PhysicsWorld;
    friend class RaycastVehicle;
    // The physics library's body; null until the physics world has built it.
    btRigidBody* bulletBody() const;
    PhysicsWorld* physics_ = nullptr;
    detail::BodyRec* rec_ = nullptr;
    Vec3 pendingVelocity_, pendingAngular_;
    bool hasPendingVelocity_ = false;
};

}  // namespace bw
