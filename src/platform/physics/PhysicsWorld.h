#pragma once
// The physics world: Bullet bodies for the scene's rigid bodies and
// colliders, stepped once per physics step, and the trigger volumes.
//
// Each physics step (after every script's onFixedUpdate):
//   1. poses copied onto objects move their bodies and colliders;
//   2. physics actions (vehicles) apply their forces;
//   3. Bullet advances one step; linear drag divides each dynamic body's
//      velocity by 1 + drag * step before it integrates. A dynamic body
//      below 0.05 m/s (and rad/s) for a second falls asleep until something
//      wakes it (a force, a velocity, a pose copied onto it, a body running
//      into it, a kinematic body led into it); a kinematic body that stood
//      still for a step sleeps until it is led again. While every dynamic
//      body sleeps and nothing was moved or placed, Bullet is not stepped:
//      its step would change nothing;
//   4. dynamic bodies write their poses back to their objects;
//   5. trigger volumes are tested against what moves, and the events go out
//      through World::sendTrigger: first every exit, then every enter, then
//      every stay, each list ordered by the trigger collider's creation order
//      and then the other's (of two triggers, the older counts as the
//      trigger). Each event reaches the trigger's object first, then the
//      other collider's object (and, after each, the object of its attached
//      rigid body when that is another object).
//
// A pair enters in the first step its boxes share volume, stays in every
// later step, and exits in the first step they do not (see Collider.h for
// disabled, deactivated and destroyed colliders).
//
// Install it once per world, before or after the scene is built:
//   installPhysics(world);
#include "platform/physics/Geometry.h"
#include "platform/runtime/EngineSystem.h"
#include "platform/runtime/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace bw {

class Collider;
class Component;
class Rigidbody;

// An engine piece that acts on bodies within each physics step.
class PhysicsAction {
public:
    virtual ~PhysicsAction() = default;
    // After the scene's poses are applied, before Bullet steps.
    virtual void beforePhysicsStep(double dt) = 0;
    // After the bodies' poses are written back, before triggers are tested.
    virtual void afterPhysicsStep(double dt) {}
};

// The solids around one place, gathered once for many short rays there
// (a vehicle's wheels, every step).
struct RayNeighbourhood {
    RayNeighbourhood();
    ~RayNeighbourhood();
    // One solid box: its world frame and that frame's inverse, worked out at
    // the gather for all the rays after it.
    struct Box;
    std::vector<Box> boxes;
};

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    double distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
};

class PhysicsWorld : public EngineSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    // The world's physics, or null when none is installed.
    static PhysicsWorld* of(World& world);

    void fixedStep(double dt) override;
    void objectDestroyed(GameObject& object) override;

    Vec3 gravity() const;
    void setGravity(const Vec3& g);

    // The nearest solid (non-trigger) collider on the segment from..to. Not
    // const: solids that moved away from the bodies are brought up to date in
    // Bullet first.
    bool raycast(const Vec3& from, const Vec3& to, RaycastHit* hit = nullptr, const Rigidbody* ignore = nullptr);
    // The same, against only the solids gathered from a region that holds the ray.
    void gather(const Aabb& region, RayNeighbourhood& out, const Rigidbody* ignore = nullptr);
    bool raycast(const Vec3& from, const Vec3& to, const RayNeighbourhood& near, RaycastHit* hit = nullptr) const;

    // Trigger pairs overlapping after the last step.
    std::size_t triggerPairCount() const;
    std::uint64_t stepCount() const;
    // Of those steps, the ones in which everything rested, so Bullet had
    // nothing to simulate and was not stepped.
    std::uint64_t restingStepCount() const;
    btDiscreteDynamicsWorld& bullet();

    // ---- used by the components ----
    void attach(Rigidbody& body);
    void detach(Rigidbody& body);
    void attach(Collider& collider);
    void detach(Collider& collider);
    void shapeChanged(Collider& collider);
    void attach(PhysicsAction& action, const Component& owner);
    void detach(PhysicsAction& action);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Adds the physics world to world (once) and takes in the bodies, colliders
// and physics actions already there.
PhysicsWorld& installPhysics(World& world);

// Registers Rigidbody and BoxCollider for scene files. Safe to call again.
void registerPhysicsTypes();

}  // namespace bw
