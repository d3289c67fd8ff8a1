// The rigid body component: velocities, forces and its place in the physics world.
#include "platform/physics/Rigidbody.h"

#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsState.h"
#include "platform/physics/PhysicsWorld.h"

namespace bw {

void Rigidbody::bind(Binder<Rigidbody>& b)
{
    // A body without mass has no inertia to integrate: its pose would turn to NaN.
    b.field("mass", &Rigidbody::mass, [](double m) { return m > 0; }, "a mass above 0")
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("freezeRotation", &Rigidbody::freezeRotation)
        .field("autoCenterOfMass", &Rigidbody::autoCenterOfMass)
        .field("centerOfMass", &Rigidbody::centerOfMass);
}

void Rigidbody::onEnable()
{
    // Null in a world without physics, where the component then simply does nothing.
    physics_ = PhysicsWorld::of(world());
    if (physics_ != nullptr) physics_->attach(*this);
}

void Rigidbody::onDisable()
{
    if (physics_ != nullptr) physics_->detach(*this);
}

btRigidBody* Rigidbody::bulletBody() const
{
    return rec_ != nullptr ? rec_->body.get() : nullptr;
}

std::uint64_t Rigidbody::teleports() const
{
    return rec_ != nullptr ? rec_->teleports : 0;
}

// Only a change in this number means anything; it is 0 while the body has no record.
std::uint64_t Rigidbody::shapeRevision() const
{
    return rec_ != nullptr ? rec_->builds : 0;
}

Vec3 Rigidbody::velocity() const
{
    // A velocity that was set but not yet handed to Bullet wins, so a script reads back what it
    // has just written, even before the body is built.
    if (hasPendingVelocity_) return pendingVelocity_;
    const btRigidBody* b = bulletBody();
    return b != nullptr ? fromBt(b->getLinearVelocity()) : Vec3{};
}

Vec3 Rigidbody::angularVelocity() const
{
    if (hasPendingVelocity_) return pendingAngular_;
    const btRigidBody* b = bulletBody();
    return b != nullptr ? fromBt(b->getAngularVelocity()) : Vec3{};
}

void Rigidbody::setVelocity(const Vec3& v)
{
    // One flag covers both velocities, so the spin is saved along with the new velocity. It must
    // be read before the flag is set: a body turning at 2 rad/s keeps its 2, where afterwards
    // angularVelocity() would return an old pending value.
    pendingAngular_ = angularVelocity();
    pendingVelocity_ = v;
    hasPendingVelocity_ = true;
}

void Rigidbody::setAngularVelocity(const Vec3& w)
{
    // Keeps a velocity set just before, since velocity() returns the pending one.
    pendingVelocity_ = velocity();
    pendingAngular_ = w;
    hasPendingVelocity_ = true;
}

void Rigidbody::addForce(const Vec3& force)
{
    // Unlike a velocity, a force is not kept for later: without a built body, or on a kinematic
    // one, it is dropped.
    if (btRigidBody* b = bulletBody(); b != nullptr && !isKinematic) {
        b->applyCentralForce(toBt(force));
        // A sleeping body would not respond to the force.
        b->activate(true);
    }
}

}  // namespace bw
