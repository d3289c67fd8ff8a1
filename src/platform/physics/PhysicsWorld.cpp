#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsState.h"
#include "platform/physics/Rigidbody.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace bw {

using detail::BodyRec;
using detail::ColliderRole;
using detail::ColRec;

namespace {

// Collision groups. Static colliders and kinematic objects only meet dynamic
// bodies; the wheels' rays see everything solid.
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kSolidMask = kDynamicGroup | kStaticGroup | kKinematicGroup;

constexpr int kUserCollider = 1;
constexpr int kUserBody = 2;

// Bodies below these speeds for two seconds fall asleep.
constexpr double kSleepLinear = 0.05;
constexpr double kSleepAngular = 0.05;

Vec3 absScale(const Vec3& s)
{
    return {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
}

// Volumes are listed in a grid of square cells over the ground plane; a
// moving collider looks only at the cells its bounds cover. Volumes too big
// for the grid are kept aside and looked at by every query.
class TriggerGrid {
public:
    static constexpr double kCell = 16.0;
    static constexpr long long kMaxCells = 1024;

    static int cellOf(double v)
    {
        double c = std::floor(v / kCell);
        return static_cast<int>(std::clamp(c, -1.0e9, 1.0e9));
    }
    static std::uint64_t key(int x, int z)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
    }

    void insert(ColRec& c)
    {
        c.cellX0 = cellOf(c.aabb.min.x);
        c.cellZ0 = cellOf(c.aabb.min.z);
        c.cellX1 = cellOf(c.aabb.max.x);
        c.cellZ1 = cellOf(c.aabb.max.z);
        if (static_cast<long long>(c.cellX1 - c.cellX0 + 1) * (c.cellZ1 - c.cellZ0 + 1) > kMaxCells) {
            big_.push_back(&c);
            return;
        }
        for (int x = c.cellX0; x <= c.cellX1; ++x)
            for (int z = c.cellZ0; z <= c.cellZ1; ++z) cells_[key(x, z)].push_back(&c);
    }
    void remove(ColRec& c)
    {
        if (std::erase(big_, &c) > 0) {
            c.cellX1 = c.cellX0 - 1;
            return;
        }
        for (int x = c.cellX0; x <= c.cellX1; ++x)
            for (int z = c.cellZ0; z <= c.cellZ1; ++z) {
                auto it = cells_.find(key(x, z));
                if (it == cells_.end()) continue;
                std::erase(it->second, &c);
                if (it->second.empty()) cells_.erase(it);
            }
        c.cellX1 = c.cellX0 - 1;
    }
    // Moves c to the cells of its new bounds; true when they differ.
    bool update(ColRec& c)
    {
        if (cellOf(c.aabb.min.x) == c.cellX0 && cellOf(c.aabb.min.z) == c.cellZ0 && cellOf(c.aabb.max.x) == c.cellX1 &&
            cellOf(c.aabb.max.z) == c.cellZ1)
            return false;
        remove(c);
        insert(c);
        return true;
    }
    template <typename F>
    void query(const Aabb& box, F&& fn) const
    {
        const int x0 = cellOf(box.min.x), x1 = cellOf(box.max.x);
        const int z0 = cellOf(box.min.z), z1 = cellOf(box.max.z);
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) {
                auto it = cells_.find(key(x, z));
                if (it == cells_.end()) continue;
                for (ColRec* c : it->second) fn(*c);
            }
        for (ColRec* c : big_) fn(*c);
    }

private:
    std::unordered_map<std::uint64_t, std::vector<ColRec*>> cells_;
    std::vector<ColRec*> big_;
};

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

// Exact ray against a box centred on the origin of its frame; the ray is
// from + t * d for t in [0, 1]. Rays starting inside do not hit it.
bool rayBox(const btVector3& from, const btVector3& d, const btVector3& half, double& tHit, btVector3& normal)
{
    double tmin = 0, tmax = 1;
    int axis = -1;
    double sign = 0;
    for (int i = 0; i < 3; ++i) {
        const double o = from[i], di = d[i], h = half[i];
        if (std::abs(di) < 1e-15) {
            if (o <= -h || o >= h) return false;
            continue;
        }
        double t1 = (-h - o) / di, t2 = (h - o) / di;
        double s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0) return false;  // started inside
    tHit = tmin;
    normal = btVector3(0, 0, 0);
    normal[axis] = sign;
    return true;
}

}  // namespace

struct PhysicsWorld::Impl {
    explicit Impl(World& w) : world(w), dispatcher(&config), bt(&dispatcher, &broadphase, &solver, &config)
    {
        bt.setGravity(btVector3(0, -9.81, 0));
        bt.setForceUpdateAllAabbs(false);
        bt.setInternalTickCallback(&Impl::preTick, this, true);
    }

    ~Impl()
    {
        // Bullet's world reads its objects when it goes, so take them out first.
        for (auto& b : bodies)
            if (b->inWorld) bt.removeRigidBody(b->body.get());
        for (auto& c : colliders)
            if (c->object3d && c->object3d->getBroadphaseHandle() != nullptr) bt.removeCollisionObject(c->object3d.get());
    }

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
    std::uint64_t layout = 1;  // grows whenever the grid's lists change
    std::uint64_t boxes = 1;   // grows whenever a volume appears, moves or goes
    std::uint64_t stamp = 0;
    std::vector<Pair> current, previous;
    std::uint64_t steps = 0;

    // ---- bookkeeping ----

    static void preTick(btDynamicsWorld* w, btScalar dt)
    {
        auto* self = static_cast<Impl*>(w->getWorldUserInfo());
        for (auto& b : self->bodies) {
            if (!b->inWorld || b->kinematic || !b->body->isActive()) continue;
            const double lin = 1.0 + b->rb->drag * dt;
            const double ang = 1.0 + b->rb->angularDrag * dt;
            if (lin != 1.0) b->body->setLinearVelocity(b->body->getLinearVelocity() / lin);
            if (ang != 1.0) b->body->setAngularVelocity(b->body->getAngularVelocity() / ang);
        }
    }

    void enqueue(ColRec& c)
    {
        if (!c.queued) {
            c.queued = true;
            queue.push_back(&c);
        }
    }

    void freeDead()
    {
        std::erase_if(bodies, [](const auto& b) { return b->dead; });
        std::erase_if(colliders, [](const auto& c) { return c->dead; });
    }

    // Rigid body of the object or its nearest ancestor.
    BodyRec* bodyFor(const GameObject& o) const
    {
        for (const GameObject* g = &o; g != nullptr; g = g->parent().isNull() ? nullptr : world.tryGet(g->parent())) {
            auto it = bodyOf.find(g);
            if (it != bodyOf.end()) return it->second;
        }
        return nullptr;
    }

    // ---- roles ----

    void leaveRole(ColRec& c)
    {
        switch (c.role) {
        case ColliderRole::Part:
            if (c.body != nullptr) c.body->partsDirty = true;
            std::erase(parts, &c);
            break;
        case ColliderRole::Solid:
            if (c.object3d && c.object3d->getBroadphaseHandle() != nullptr) bt.removeCollisionObject(c.object3d.get());
            c.object3d.reset();
            c.shape.reset();
            std::erase(solids, &c);
            break;
        case ColliderRole::Trigger:
            grid.remove(c);
            ++layout;
            ++boxes;
            std::erase(triggers, &c);
            std::erase(movingTriggers, &c);
            break;
        case ColliderRole::None: break;
        }
        c.role = ColliderRole::None;
        c.body = nullptr;
        c.hits.clear();
        c.queriedBoxes = 0;
        c.candidatesLayout = 0;
    }

    void addSolidObject(ColRec& c)
    {
        c.shapeHalf = c.box.half;
        c.shape = std::make_unique<btBoxShape>(toBt(c.box.half));
        c.object3d = std::make_unique<btCollisionObject>();
        c.object3d->setCollisionShape(c.shape.get());
        c.object3d->setUserPointer(&c);
        c.object3d->setUserIndex(kUserCollider);
        placeSolid(c);
        const bool moving = c.moving;
        c.object3d->setCollisionFlags(moving ? btCollisionObject::CF_KINEMATIC_OBJECT
                                             : btCollisionObject::CF_STATIC_OBJECT);
        bt.addCollisionObject(c.object3d.get(), moving ? kKinematicGroup : kStaticGroup, kDynamicGroup);
        // Not simulated: its bounds are refreshed by hand when it moves.
        c.object3d->setActivationState(ISLAND_SLEEPING);
    }

    void placeSolid(ColRec& c)
    {
        btMatrix3x3 basis(c.box.axis[0].x, c.box.axis[1].x, c.box.axis[2].x, c.box.axis[0].y, c.box.axis[1].y,
                          c.box.axis[2].y, c.box.axis[0].z, c.box.axis[1].z, c.box.axis[2].z);
        c.object3d->setWorldTransform(btTransform(basis, toBt(c.box.center)));
    }

    void refreshBox(ColRec& c)
    {
        c.box = c.collider->worldBox();
        c.aabb = c.box.bounds();
    }

    void resolve(ColRec& c)
    {
        c.queued = false;
        if (c.dead) return;
        leaveRole(c);
        if (!c.live) return;
        c.body = bodyFor(*c.object);
        c.watch.capture(world, *c.object);
        refreshBox(c);
        c.changed = true;
        if (c.collider->isTrigger()) {
            c.role = ColliderRole::Trigger;
            grid.insert(c);
            ++layout;
            ++boxes;
            triggers.push_back(&c);
            if (c.isMover()) movingTriggers.push_back(&c);
        } else if (c.body != nullptr) {
            c.role = ColliderRole::Part;
            c.body->partsDirty = true;
            parts.push_back(&c);
        } else {
            c.role = ColliderRole::Solid;
            addSolidObject(c);
            solids.push_back(&c);
        }
    }

    void resolveStructure()
    {
        if (bodiesChanged) {
            bodiesChanged = false;
            bodyOf.clear();
            for (auto& b : bodies)
                if (b->live) bodyOf[b->object] = b.get();
            for (auto& c : colliders)
                if (c->live && (c->role == ColliderRole::None || c->body != bodyFor(*c->object))) enqueue(*c);
        }
        for (ColRec* c : queue) resolve(*c);
        queue.clear();
        for (auto& b : bodies) {
            if (!b->live) continue;
            if (b->partsDirty) {
                std::vector<ColRec*> own;
                for (ColRec* c : parts)
                    if (c->body == b.get()) own.push_back(c);
                std::sort(own.begin(), own.end(), [](ColRec* x, ColRec* y) { return x->order < y->order; });
                b->parts = std::move(own);
                b->partsDirty = false;
                b->shapeDirty = true;
            }
            if (b->shapeDirty || !b->body) buildBody(*b);
        }
    }

    // ---- bodies ----

    btTransform objectTransform(const BodyRec& b) const
    {
        const Vec3 p = b.object->position();
        const Quat q = b.object->rotation();
        return toBt(p + q * b.com, q);
    }

    btVector3 inertiaFor(const BodyRec& b, double mass) const
    {
        btVector3 inertia(0, 0, 0);
        if (mass <= 0) return inertia;
        if (b.parts.empty()) {
            // No shape: a solid ball of half a metre.
            const double i = 0.4 * mass * 0.25;
            return {i, i, i};
        }
        b.shape->calculateLocalInertia(mass, inertia);
        return inertia;
    }

    void buildBody(BodyRec& b)
    {
        b.shapeDirty = false;
        Rigidbody& rb = *b.rb;
        const Vec3 origin = b.object->position();
        const Quat rot = b.object->rotation();
        const Quat inv = rot.conjugate();

        struct PartBox {
            Vec3 center;
            Quat rotation;
            Vec3 half;
        };
        std::vector<PartBox> boxes;
        double volume = 0;
        Vec3 weighted;
        for (ColRec* c : b.parts) {
            auto* box = dynamic_cast<BoxCollider*>(c->collider);
            if (box == nullptr) continue;
            const GameObject& o = *c->object;
            PartBox pb;
            pb.center = inv * (o.transformPoint(box->center()) - origin);
            pb.rotation = (inv * o.rotation()).normalized();
            const Vec3 s = absScale(o.lossyScale());
            pb.half = Vec3{box->size().x * s.x, box->size().y * s.y, box->size().z * s.z} * 0.5;
            const double v = 8 * pb.half.x * pb.half.y * pb.half.z;
            volume += v;
            weighted += pb.center * v;
            boxes.push_back(pb);
        }
        b.com = rb.autoCenterOfMass ? (volume > 0 ? weighted / volume : Vec3{}) : rb.centerOfMass;

        // The old shapes go once the body holds the new ones.
        auto oldChildren = std::move(b.childShapes);
        b.childShapes.clear();
        std::unique_ptr<btCollisionShape> shape;
        const bool single = boxes.size() == 1 && boxes[0].rotation == Quat::identity() && boxes[0].center == b.com;
        if (boxes.empty()) {
            shape = std::make_unique<btEmptyShape>();
        } else if (single) {
            shape = std::make_unique<btBoxShape>(toBt(boxes[0].half));
        } else {
            auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(boxes.size()));
            for (const PartBox& pb : boxes) {
                b.childShapes.push_back(std::make_unique<btBoxShape>(toBt(pb.half)));
                compound->addChildShape(toBt(pb.center - b.com, pb.rotation), b.childShapes.back().get());
            }
            shape = std::move(compound);
        }
        for (std::size_t i = 0; i < b.parts.size() && i < boxes.size(); ++i) {
            b.parts[i]->partLocal = toBt(boxes[i].center - b.com, boxes[i].rotation);
            b.parts[i]->box.half = boxes[i].half;
        }

        const bool kinematic = rb.isKinematic;
        const double mass = kinematic ? 0.0 : std::max(rb.mass, 1e-6);
        if (b.inWorld) {
            bt.removeRigidBody(b.body.get());
            b.inWorld = false;
        }
        const std::unique_ptr<btCollisionShape> oldShape = std::move(b.shape);
        b.shape = std::move(shape);
        const btTransform t = objectTransform(b);
        if (!b.body) {
            b.motion = std::make_unique<btDefaultMotionState>(t);
            btRigidBody::btRigidBodyConstructionInfo info(mass, b.motion.get(), b.shape.get(), inertiaFor(b, mass));
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserPointer(&b);
            b.body->setUserIndex(kUserBody);
            b.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
            if (rb.hasPendingVelocity_) {
                b.body->setLinearVelocity(toBt(rb.pendingVelocity_));
                b.body->setAngularVelocity(toBt(rb.pendingAngular_));
                rb.hasPendingVelocity_ = false;
            }
        } else {
            b.body->setCollisionShape(b.shape.get());
            b.body->setMassProps(mass, inertiaFor(b, mass));
        }
        if (b.reattached) {
            // Back in the world after its object was away: it starts at rest.
            b.reattached = false;
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
        }
        ++b.builds;
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t);
        b.motion->setWorldTransform(t);
        b.kinematic = !kinematic;  // force the flags below to be applied
        b.mass = -1;
        applyFlags(b);
        b.watch.capture(world, *b.object);
        b.movedThisStep = true;
    }

    // Brings Bullet in line with the component's fields; re-adds the body
    // when its kind changes, which also refreshes its collision groups.
    void applyFlags(BodyRec& b)
    {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        const bool kinematic = rb.isKinematic;
        if (kinematic != b.kinematic || !b.inWorld) {
            if (b.inWorld) bt.removeRigidBody(&body);
            b.kinematic = kinematic;
            if (kinematic) {
                body.setMassProps(0, btVector3(0, 0, 0));
                body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                                       ~btCollisionObject::CF_STATIC_OBJECT);
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
                b.motion->setWorldTransform(body.getWorldTransform());
                body.setActivationState(DISABLE_DEACTIVATION);
                bt.addRigidBody(&body, kKinematicGroup, kDynamicGroup);
                b.mass = 0;
            } else {
                const double mass = std::max(rb.mass, 1e-6);
                body.setCollisionFlags(body.getCollisionFlags() &
                                       ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
                body.setMassProps(mass, inertiaFor(b, mass));
                body.updateInertiaTensor();
                body.forceActivationState(ACTIVE_TAG);
                body.setDeactivationTime(0);
                bt.addRigidBody(&body, kDynamicGroup, btBroadphaseProxy::AllFilter);
                b.mass = mass;
                b.gravity = !rb.useGravity;  // re-apply below: adding resets gravity
            }
            b.inWorld = true;
        }
        if (!kinematic && rb.mass != b.mass) {
            const double mass = std::max(rb.mass, 1e-6);
            body.setMassProps(mass, inertiaFor(b, mass));
            body.updateInertiaTensor();
            b.mass = rb.mass;
        }
        if (rb.freezeRotation != b.frozen) {
            b.frozen = rb.freezeRotation;
            body.setAngularFactor(b.frozen ? 0.0 : 1.0);
            if (b.frozen) body.setAngularVelocity(btVector3(0, 0, 0));
        }
        if (!kinematic && rb.useGravity != b.gravity) {
            b.gravity = rb.useGravity;
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(b.gravity ? toBt(gravity) : btVector3(0, 0, 0));
        }
    }

    void syncBodies()
    {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (!b.live || !b.body) continue;
            applyFlags(b);
            Rigidbody& rb = *b.rb;
            if (rb.hasPendingVelocity_) {
                b.body->setLinearVelocity(toBt(rb.pendingVelocity_));
                b.body->setAngularVelocity(toBt(rb.pendingAngular_));
                b.body->activate(true);
                rb.hasPendingVelocity_ = false;
            }
            if (!b.watch.changed()) continue;
            const btTransform t = objectTransform(b);
            if (b.kinematic) {
                // Followed at this step; Bullet derives the velocity that pushes others.
                b.motion->setWorldTransform(t);
            } else {
                b.body->setWorldTransform(t);
                b.body->setInterpolationWorldTransform(t);
                b.motion->setWorldTransform(t);
                b.body->setLinearVelocity(btVector3(0, 0, 0));
                b.body->setAngularVelocity(btVector3(0, 0, 0));
                b.body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
                b.body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
                b.body->clearForces();
                b.body->activate(true);
                bt.updateSingleAabb(b.body.get());
                ++b.teleports;
            }
            b.watch.capture(world, *b.object);
            b.movedThisStep = true;
        }
    }

    void writeBack()
    {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (!b.live || !b.inWorld || b.kinematic || !b.body->isActive()) continue;
            const btTransform& t = b.body->getWorldTransform();
            const Quat q = fromBt(t.getRotation());
            b.object->setPose(fromBt(t.getOrigin()) - q * b.com, q);
            b.watch.refreshSelf();
            b.movedThisStep = true;
        }
    }

    // ---- colliders that are not part of a body ----

    // Where dynamic bodies are, widened: moving colliders elsewhere cannot
    // touch one this step, so Bullet need not hear of their moves yet.
    static constexpr double kNear = 8.0;
    std::vector<Aabb> zones;

    void findZones()
    {
        zones.clear();
        for (auto& b : bodies) {
            if (!b->inWorld || b->kinematic) continue;
            btVector3 lo, hi;
            b->body->getAabb(lo, hi);
            const Vec3 pad{kNear, kNear, kNear};
            zones.push_back({fromBt(lo) - pad, fromBt(hi) + pad});
        }
    }

    bool nearBodies(const Aabb& box) const
    {
        for (const Aabb& z : zones)
            if (z.overlaps(box)) return true;
        return false;
    }

    void placeInBullet(ColRec& c)
    {
        placeSolid(c);
        bt.updateSingleAabb(c.object3d.get());
        c.stale = false;
    }

    void syncSolids()
    {
        findZones();
        for (ColRec* cp : solids) {
            ColRec& c = *cp;
            if (c.watch.changed()) {
                refreshBox(c);
                if (c.box.half != c.shapeHalf) {
                    c.shapeHalf = c.box.half;
                    c.shape = std::make_unique<btBoxShape>(toBt(c.box.half));
                    c.object3d->setCollisionShape(c.shape.get());
                }
                if (!c.moving) {
                    // First move: from now on it is a kinematic object that triggers see.
                    c.moving = true;
                    bt.removeCollisionObject(c.object3d.get());
                    c.object3d->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
                    placeSolid(c);
                    bt.addCollisionObject(c.object3d.get(), kKinematicGroup, kDynamicGroup);
                    c.object3d->setActivationState(ISLAND_SLEEPING);
                }
                c.watch.capture(world, *c.object);
                c.changed = true;
                c.stale = true;
            }
            if (c.stale && nearBodies(c.aabb)) placeInBullet(c);
        }
    }

    // Brings lagging colliders in a region up to date (for queries away from bodies).
    void freshen(const Aabb& region)
    {
        for (const Aabb& z : zones)
            if (z.min.x <= region.min.x && z.min.y <= region.min.y && z.min.z <= region.min.z &&
                z.max.x >= region.max.x && z.max.y >= region.max.y && z.max.z >= region.max.z)
                return;
        for (ColRec* c : solids)
            if (c->stale && c->aabb.overlaps(region)) placeInBullet(*c);
    }

    // ---- triggers ----

    void refreshTriggerBoxes()
    {
        for (ColRec* cp : parts) {
            ColRec& c = *cp;
            if (!c.body->movedThisStep && !c.watch.changed()) continue;
            const btTransform t = c.body->body->getWorldTransform() * c.partLocal;
            const btMatrix3x3& m = t.getBasis();
            c.box.center = fromBt(t.getOrigin());
            for (int i = 0; i < 3; ++i) c.box.axis[i] = fromBt(m.getColumn(i));
            c.aabb = c.box.bounds();
            c.changed = true;
            if (c.object != c.body->object && c.watch.changed()) {
                // A child part moved on its own: the body's shape is rebuilt next step.
                const Obb seen = c.collider->worldBox();
                if ((seen.center - c.box.center).length() > 1e-6) c.body->shapeDirty = true;
            }
            c.watch.capture(world, *c.object);
        }
        for (ColRec* cp : triggers) {
            ColRec& c = *cp;
            if (!c.watch.changed()) continue;
            refreshBox(c);
            if (grid.update(c)) ++layout;
            ++boxes;
            if (c.body == nullptr && !c.moving) {
                c.moving = true;
                movingTriggers.push_back(&c);
            }
            c.watch.capture(world, *c.object);
            c.changed = true;
        }
        for (auto& b : bodies) b->movedThisStep = false;
    }

    void query(ColRec& m)
    {
        m.hits.clear();
        m.queriedBoxes = boxes;
        const int x0 = TriggerGrid::cellOf(m.aabb.min.x), x1 = TriggerGrid::cellOf(m.aabb.max.x);
        const int z0 = TriggerGrid::cellOf(m.aabb.min.z), z1 = TriggerGrid::cellOf(m.aabb.max.z);
        // In the same cells of an unchanged grid, the last list of candidates holds.
        if (m.candidatesLayout != layout || x0 != m.queryX0 || x1 != m.queryX1 || z0 != m.queryZ0 || z1 != m.queryZ1) {
            m.candidates.clear();
            m.candidatesLayout = layout;
            m.queryX0 = x0;
            m.queryX1 = x1;
            m.queryZ0 = z0;
            m.queryZ1 = z1;
            const std::uint64_t s = ++stamp;
            grid.query(m.aabb, [&](ColRec& t) {
                if (t.queryStamp == s || &t == &m) return;
                t.queryStamp = s;
                if (t.object == m.object || (t.body != nullptr && t.body == m.body)) return;
                m.candidates.push_back(&t);
            });
        }
        for (ColRec* tp : m.candidates) {
            ColRec& t = *tp;
            if (!t.aabb.overlaps(m.aabb) || !overlaps(t.box, m.box)) continue;
            if (m.role == ColliderRole::Trigger && m.order < t.order)
                m.hits.push_back({m.order, t.order, &m, &t});
            else
                m.hits.push_back({t.order, m.order, &t, &m});
        }
    }

    void findPairs()
    {
        current.clear();
        auto visit = [&](ColRec& c) {
            if (c.changed || c.queriedBoxes != boxes) query(c);
            c.changed = false;
            for (const auto& h : c.hits) current.push_back({h.a, h.b, h.ca, h.cb, h.ca->body, h.cb->body});
        };
        for (ColRec* c : parts) visit(*c);
        for (ColRec* c : solids)
            if (c->moving) visit(*c);
        for (ColRec* c : movingTriggers) visit(*c);
        std::sort(current.begin(), current.end());
        current.erase(std::unique(current.begin(), current.end()), current.end());
    }

    void sendTo(ColRec& to, BodyRec* body, Hook phase, Collider& other)
    {
        if (to.dead) return;
        world.sendTrigger(*to.object, phase, other);
        if (body != nullptr && !body->dead && body->object != to.object && !to.dead)
            world.sendTrigger(*body->object, phase, other);
    }

    void deliver(Hook phase, const Pair& p)
    {
        if (p.ca->dead || p.cb->dead) return;
        sendTo(*p.ca, p.ba, phase, *p.cb->collider);
        if (p.ca->dead || p.cb->dead) return;
        sendTo(*p.cb, p.bb, phase, *p.ca->collider);
    }

    void sendEvents()
    {
        // Merge the two sorted lists into exits, enters and stays.
        std::vector<Pair> exits, enters, stays;
        std::size_t i = 0, j = 0;
        while (i < previous.size() || j < current.size()) {
            if (j == current.size() || (i < previous.size() && previous[i] < current[j])) {
                exits.push_back(previous[i++]);
            } else if (i == previous.size() || current[j] < previous[i]) {
                enters.push_back(current[j++]);
            } else {
                stays.push_back(current[j]);
                ++i;
                ++j;
            }
        }
        previous.swap(current);
        for (const Pair& p : exits) deliver(HookTriggerExit, p);
        for (const Pair& p : enters) deliver(HookTriggerEnter, p);
        for (const Pair& p : stays) deliver(HookTriggerStay, p);
    }

    // ---- raycasts ----

    struct Ray {
        Ray(const Vec3& a, const Vec3& b) : from(toBt(a)), delta(toBt(b - a)) {}
        btVector3 from, delta;
        double best = 2;
        btVector3 normal;
        const btCollisionObject* object = nullptr;
        int child = -1;

        void testBox(const btTransform& t, const btBoxShape& box, const btCollisionObject* obj, int index)
        {
            const btTransform inv = t.inverse();
            double th;
            btVector3 n;
            if (rayBox(inv * from, inv.getBasis() * delta, box.getHalfExtentsWithMargin(), th, n) && th < best) {
                best = th;
                normal = t.getBasis() * n;
                object = obj;
                child = index;
            }
        }
        void test(const btCollisionObject* obj)
        {
            const btCollisionShape* shape = obj->getCollisionShape();
            const btTransform& t = obj->getWorldTransform();
            if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
                testBox(t, *static_cast<const btBoxShape*>(shape), obj, -1);
            } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
                const auto* compound = static_cast<const btCompoundShape*>(shape);
                for (int k = 0; k < compound->getNumChildShapes(); ++k)
                    testBox(t * compound->getChildTransform(k),
                            *static_cast<const btBoxShape*>(compound->getChildShape(k)), obj, k);
            }
        }
    };

    static bool solidProxy(const btBroadphaseProxy* proxy, const btCollisionObject* ignore)
    {
        return proxy->m_clientObject != ignore && (proxy->m_collisionFilterGroup & kSolidMask) != 0;
    }

    struct RayCallback : btBroadphaseRayCallback {
        Ray& ray;
        const btCollisionObject* ignore;

        RayCallback(Ray& r, const btCollisionObject* ig) : ray(r), ignore(ig)
        {
            btVector3 dir = ray.delta.normalized();
            for (int k = 0; k < 3; ++k) {
                m_rayDirectionInverse[k] = dir[k] == 0.0 ? btScalar(BT_LARGE_FLOAT) : 1.0 / dir[k];
                m_signs[k] = m_rayDirectionInverse[k] < 0.0;
            }
            m_lambda_max = dir.dot(ray.delta);
        }
        bool process(const btBroadphaseProxy* proxy) override
        {
            if (solidProxy(proxy, ignore)) ray.test(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    };

    struct GatherCallback : btBroadphaseAabbCallback {
        RayNeighbourhood& out;
        const btCollisionObject* ignore;
        GatherCallback(RayNeighbourhood& o, const btCollisionObject* ig) : out(o), ignore(ig) {}
        bool process(const btBroadphaseProxy* proxy) override
        {
            if (solidProxy(proxy, ignore)) out.objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    };

    static Aabb boundsOf(const Vec3& a, const Vec3& b)
    {
        return {{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
                {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
    }

    static const btCollisionObject* bodyObject(const Rigidbody* rb)
    {
        return rb != nullptr && rb->rec_ != nullptr ? rb->rec_->body.get() : nullptr;
    }

    static bool report(const Ray& ray, RaycastHit* hit)
    {
        if (ray.object == nullptr) return false;
        if (hit == nullptr) return true;
        hit->point = fromBt(ray.from + ray.delta * ray.best);
        hit->normal = fromBt(ray.normal.normalized());
        hit->distance = ray.delta.length() * ray.best;
        hit->collider = nullptr;
        hit->rigidbody = nullptr;
        if (ray.object->getUserIndex() == kUserCollider) {
            hit->collider = static_cast<ColRec*>(ray.object->getUserPointer())->collider;
        } else if (ray.object->getUserIndex() == kUserBody) {
            auto* b = static_cast<BodyRec*>(ray.object->getUserPointer());
            hit->rigidbody = b->rb;
            const std::size_t k = ray.child < 0 ? 0 : static_cast<std::size_t>(ray.child);
            if (k < b->parts.size()) hit->collider = b->parts[k]->collider;
        }
        return true;
    }
};

// ---- PhysicsWorld ------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}

PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const
{
    return impl_->gravity;
}

void PhysicsWorld::setGravity(const Vec3& g)
{
    impl_->gravity = g;
    impl_->bt.setGravity(toBt(g));
    for (auto& b : impl_->bodies) b->gravity = !b->rb->useGravity;  // re-applied next step
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet()
{
    return impl_->bt;
}

std::size_t PhysicsWorld::triggerPairCount() const
{
    return impl_->previous.size();
}

std::uint64_t PhysicsWorld::stepCount() const
{
    return impl_->steps;
}

void PhysicsWorld::fixedStep(double dt)
{
    Impl& m = *impl_;
    m.freeDead();
    m.resolveStructure();
    m.syncBodies();
    m.syncSolids();
    // Actions in the order their components were created, whatever the
    // order in which they were enabled.
    std::sort(m.actions.begin(), m.actions.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    for (std::size_t i = 0; i < m.actions.size(); ++i) m.actions[i].action->beforePhysicsStep(dt);
    m.bt.stepSimulation(dt, 0, dt);
    m.writeBack();
    for (std::size_t i = 0; i < m.actions.size(); ++i) m.actions[i].action->afterPhysicsStep(dt);
    m.refreshTriggerBoxes();
    m.findPairs();
    ++m.steps;
    m.sendEvents();
}

void PhysicsWorld::objectDestroyed(GameObject& object)
{
    Impl& m = *impl_;
    bool any = false;
    for (auto& c : m.colliders)
        if (c->object == &object && !c->dead) {
            m.leaveRole(*c);
            c->live = false;
            c->dead = true;
            c->collider->rec_ = nullptr;
            any = true;
        }
    for (auto& b : m.bodies)
        if (b->object == &object && !b->dead) {
            if (b->inWorld) m.bt.removeRigidBody(b->body.get());
            b->inWorld = false;
            b->live = false;
            b->dead = true;
            b->rb->rec_ = nullptr;
            m.bodiesChanged = true;
            any = true;
            // Colliders elsewhere that still name this body find their role again.
            for (auto& c : m.colliders)
                if (c->body == b.get()) {
                    c->body = nullptr;
                    if (!c->dead) m.enqueue(*c);
                }
        }
    std::erase_if(m.actions, [&](const auto& a) { return a.object == &object; });
    if (!any) return;
    // A destroyed collider leaves its volumes without an exit.
    std::erase_if(m.previous, [](const Pair& p) { return p.ca->dead || p.cb->dead; });
    for (auto& c : m.colliders)
        if (!c->hits.empty())
            std::erase_if(c->hits, [](const ColRec::Hit& h) { return h.ca->dead || h.cb->dead; });
    std::erase_if(m.queue, [](ColRec* c) { return c->dead; });
}

void PhysicsWorld::attach(Rigidbody& rb)
{
    Impl& m = *impl_;
    rb.physics_ = this;
    if (rb.rec_ == nullptr) {
        auto rec = std::make_unique<BodyRec>();
        rec->rb = &rb;
        rec->object = &rb.gameObject();
        rec->order = rb.order();
        rb.rec_ = rec.get();
        m.bodies.push_back(std::move(rec));
    }
    if (rb.rec_->body) rb.rec_->reattached = true;
    rb.rec_->live = true;
    rb.rec_->shapeDirty = true;
    m.bodiesChanged = true;
}

void PhysicsWorld::detach(Rigidbody& rb)
{
    Impl& m = *impl_;
    BodyRec* b = rb.rec_;
    if (b == nullptr || !b->live) return;
    b->live = false;
    if (b->inWorld) m.bt.removeRigidBody(b->body.get());
    b->inWorld = false;
    m.bodiesChanged = true;
}

void PhysicsWorld::attach(Collider& collider)
{
    Impl& m = *impl_;
    collider.physics_ = this;
    if (collider.rec_ == nullptr) {
        auto rec = std::make_unique<ColRec>();
        rec->collider = &collider;
        rec->object = &collider.gameObject();
        rec->order = collider.order();
        collider.rec_ = rec.get();
        m.colliders.push_back(std::move(rec));
    }
    collider.rec_->live = true;
    m.enqueue(*collider.rec_);
}

void PhysicsWorld::detach(Collider& collider)
{
    Impl& m = *impl_;
    ColRec* c = collider.rec_;
    if (c == nullptr || !c->live) return;
    c->live = false;
    // Out of the world at once: its pairs are missing from the next step's
    // list, which sends their exits.
    m.leaveRole(*c);
}

void PhysicsWorld::shapeChanged(Collider& collider)
{
    if (collider.rec_ != nullptr && collider.rec_->live) impl_->enqueue(*collider.rec_);
}

void PhysicsWorld::attach(PhysicsAction& action, const Component& owner)
{
    for (const auto& a : impl_->actions)
        if (a.action == &action) return;
    impl_->actions.push_back({&action, owner.order(), &owner.gameObject()});
}

void PhysicsWorld::detach(PhysicsAction& action)
{
    std::erase_if(impl_->actions, [&](const auto& a) { return a.action == &action; });
}

bool PhysicsWorld::raycast(const Vec3& from, const Vec3& to, RaycastHit* hit, const Rigidbody* ignore) const
{
    Impl& m = *impl_;
    m.freshen(Impl::boundsOf(from, to));
    Impl::Ray ray(from, to);
    Impl::RayCallback cb(ray, Impl::bodyObject(ignore));
    m.broadphase.rayTest(ray.from, toBt(to), cb);
    return Impl::report(ray, hit);
}

void PhysicsWorld::gather(const Aabb& region, RayNeighbourhood& out, const Rigidbody* ignore) const
{
    Impl& m = *impl_;
    m.freshen(region);
    out.objects.clear();
    Impl::GatherCallback cb(out, Impl::bodyObject(ignore));
    m.broadphase.aabbTest(toBt(region.min), toBt(region.max), cb);
}

bool PhysicsWorld::raycast(const Vec3& from, const Vec3& to, const RayNeighbourhood& near, RaycastHit* hit) const
{
    Impl::Ray ray(from, to);
    for (const btCollisionObject* o : near.objects) ray.test(o);
    return Impl::report(ray, hit);
}

PhysicsWorld& installPhysics(World& world)
{
    if (auto* p = PhysicsWorld::of(world)) return *p;
    PhysicsWorld& physics = world.addSystem<PhysicsWorld>(world);
    // Take in what the scene already holds.
    for (Component* c : world.allComponents()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* rb = dynamic_cast<Rigidbody*>(c))
            physics.attach(*rb);
        else if (auto* col = dynamic_cast<Collider*>(c))
            physics.attach(*col);
        if (auto* action = dynamic_cast<PhysicsAction*>(c)) physics.attach(*action, *c);
    }
    return physics;
}

}  // namespace bw
