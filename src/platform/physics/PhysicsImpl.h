#pragma once
// The physics world's private state, shared by its source files and internal
// to the physics module: the collision groups, trigger pairs, and
// PhysicsWorld::Impl, whose parts are defined in
//   TriggerGrid.h      the grid of cells that lists the trigger volumes
//   ColliderRoles.cpp  bookkeeping, collider roles, colliders outside bodies
//   PhysicsBodies.cpp  rigid bodies: building, flags, syncing, drag
//   TriggerPairs.cpp   trigger boxes, pairs and event delivery
//   Raycasts.cpp       rays and neighbourhoods
//   PhysicsWorld.cpp   the facade and installPhysics
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsState.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TriggerGrid.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace bw {
namespace detail {

// Collision groups. Static colliders and kinematic objects only meet dynamic
// bodies; the wheels' rays see everything solid.
inline constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
inline constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
inline constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
inline constexpr int kSolidMask = kDynamicGroup | kStaticGroup | kKinematicGroup;

inline constexpr int kUserCollider = 1;
inline constexpr int kUserBody = 2;

// Bodies below these speeds for a second fall asleep.
inline constexpr double kSleepLinear = 0.05;
inline constexpr double kSleepAngular = 0.05;
inline constexpr double kRestBeforeSleep = 1.0;

// Two colliders overlapping, with the bodies they belonged to when found
// (an exit still reaches the body of a collider switched off since).
struct Pair {
    std::uint64_t a, b;
    ColRec* ca;
    ColRec* cb;
    BodyRec* ba;
    BodyRec* bb;
    bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
};

}  // namespace detail

struct PhysicsWorld::Impl {
    using BodyRec = detail::BodyRec;
    using ColRec = detail::ColRec;
    using ColliderRole = detail::ColliderRole;
    using Pair = detail::Pair;
    using TriggerGrid = detail::TriggerGrid;

    explicit Impl(World& w);
    ~Impl();
    World& world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld bt;
    Vec3 gravity{0, -9.81, 0};
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<ColRec>> colliders;
    // Colliders by role, in the order they took it.
    std::vector<ColRec*> parts, solids, triggers, movingTriggers;
    std::vector<ColRec*> stillTriggers;  // the triggers not in movingTriggers, in no order
    std::vector<ColRec*> queue;  // colliders whose role must be worked out again
    bool bodiesChanged = true;
    std::unordered_map<const GameObject*, BodyRec*> bodyOf;
    struct ActionEntry {
        PhysicsAction* action;
        std::uint64_t order;
        const GameObject* object;
    };
    std::vector<ActionEntry> actions;
    TriggerGrid grid;
    std::uint64_t stamp = 0;
    std::vector<Pair> current, previous;
    struct EventLists {
        std::vector<Pair> exits, enters, stays;
    };
    EventLists spareLists;  // sendEvents' lists, kept for their memory
    std::uint64_t steps = 0;
    std::uint64_t skippedSteps = 0;
    // Something Bullet holds was added, moved, placed or taken out since the
    // last step: the next one must run in full.
    bool touched = true;

    // ---- bookkeeping and roles (ColliderRoles.cpp) ----
    void enqueue(ColRec& c);
    void freeDead();
    bool anyDead = false;  // some record is dead, to be freed
    // Rigid body of the object or its nearest ancestor.
    BodyRec* bodyFor(const GameObject& o) const;
    void leaveRole(ColRec& c);
    void addSolidObject(ColRec& c);
    void placeSolid(ColRec& c);
    void refreshBox(ColRec& c)
    {
        if (c.boxCollider == nullptr) return c.collider->placeBox(c.box, c.aabb);
        // A box that only moved since it was placed follows its object.
        if (c.boxCollider->followPosition(*c.object, c.box, c.aabb, c.boxPlacements)) return;
        c.collider->placeBox(c.box, c.aabb);
        c.boxPlacements = c.boxCollider->placements();
    }
    void resolve(ColRec& c);
    void resolveStructure();

    // ---- bodies (PhysicsBodies.cpp) ----
    // Linear and angular drag, before each Bullet substep.
    static void preTick(btDynamicsWorld* w, btScalar dt);
    btTransform objectTransform(const BodyRec& b) const;
    btVector3 inertiaFor(const BodyRec& b, double mass) const;
    void buildBody(BodyRec& b);
    // Brings Bullet in line with the component's fields; re-adds the body
    // when its kind changes, which also refreshes its collision groups.
    void applyFlags(BodyRec& b);
    void syncBodies();
    void writeBack();
    // Kinematic bodies: woken when led, put to sleep after a step standing.
    void lead(BodyRec& b);
    void settleKinematic();
    // Whether Bullet's step would change nothing but what restStep does:
    // every dynamic body sleeps, nothing was moved or placed, and no awake
    // kinematic body touches a sleeping one (which would wake it).
    bool atRest() const;
    // What Bullet's step does to a world at rest: kinematic bodies save
    // their state (their velocity from the last move), sleeping bodies keep
    // zero velocity, forces are cleared.
    void restStep(double dt);

    // ---- colliders that are not part of a body (ColliderRoles.cpp) ----
    // Where dynamic bodies are, widened: moving colliders elsewhere cannot
    // touch one this step, so Bullet need not hear of their moves yet.
    static constexpr double kNear = 8.0;
    std::vector<Aabb> zones;
    void findZones();
    bool nearBodies(const Aabb& box) const;
    void placeInBullet(ColRec& c);
    void syncSolids();
    // Brings lagging colliders in a region up to date (for queries away from bodies).
    void freshen(const Aabb& region);

    // ---- triggers (TriggerPairs.cpp) ----
    void refreshTriggerBoxes();
    // A trigger's box and cells worked out again after its pose changed.
    [[gnu::noinline]] void refreshTrigger(ColRec& c);
    // Adds the mover's pairs to current, searched again when it or a volume
    // around it changed.
    void visit(ColRec& m);
    // The volumes listed in the cells r, which the mover m searches.
    void gather(ColRec& m, const detail::CellRange& r);
    void findPairs();
    void sendTo(ColRec& to, BodyRec* body, Hook phase, Collider& other);
    void deliver(Hook phase, const Pair& p);
    void sendEvents();

    // ---- raycasts (Raycasts.cpp) ----
    static const btCollisionObject* bodyObject(const Rigidbody* rb);
};

}  // namespace bw
