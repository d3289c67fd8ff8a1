// Physics bookkeeping and collider roles: each collider is a part of a rigid
// body, a solid of its own, or a trigger volume; solids outside bodies follow
// their objects into Bullet lazily, near the dynamic bodies only.
#include "platform/physics/PhysicsImpl.h"

namespace bw {

using namespace detail;

// Sorts each live collider into one role and keeps Bullet's copy of the solids up to date.
// resolveStructure first rebuilds the object-to-body map, then resolves the queued colliders, then
// rebuilds the bodies marked dirty; resolve needs that order because it looks bodies up in the map
// and marks their parts dirty. syncSolids notices moved solids and marks them stale, but places
// only those near a dynamic body's zone in Bullet at once. freshen places the remaining stale ones
// that overlap a given region.
void PhysicsWorld::Impl::enqueue(ColRec& c)
{
    if (!c.queued) {
        c.queued = true;
        queue.push_back(&c);
    }
}

void PhysicsWorld::Impl::freeDead()
{
    if (!anyDead) return;
    anyDead = false;
    std::erase_if(bodies, [](const auto& b) { return b->dead; });
    // The queue holds plain pointers to these records and resolve reads c.dead through them, so a
    // dead record must stay allocated until it has left the queue.
    std::erase_if(colliders, [](const auto& c) { return c->dead; });
}

BodyRec* PhysicsWorld::Impl::bodyFor(const GameObject& o) const
{
    // The object itself is tried first, then each parent, so the nearest body in bodyOf wins; a
    // parent that no longer resolves ends the search with null.
    for (const GameObject* g = &o; g != nullptr; g = g->parent().isNull() ? nullptr : world.tryGet(g->parent())) {
        auto it = bodyOf.find(g);
        if (it != bodyOf.end()) return it->second;
    }
    return nullptr;
}

void PhysicsWorld::Impl::leaveRole(ColRec& c)
{
    switch (c.role) {
    case ColliderRole::Part:
        if (c.body != nullptr) c.body->partsDirty = true;
        std::erase(parts, &c);
        break;
    case ColliderRole::Solid:
        // Bullet holds raw pointers to the object and its shape, so the object leaves the world
        // first, is then destroyed, and its shape goes last.
        if (c.object3d && c.object3d->getBroadphaseHandle() != nullptr) bt.removeCollisionObject(c.object3d.get());
        c.object3d.reset();
        touched = true;
        c.shape.reset();
        std::erase(solids, &c);
        break;
    case ColliderRole::Trigger:
        grid.remove(c);
        std::erase(triggers, &c);
        std::erase(movingTriggers, &c);
        std::erase(stillTriggers, &c);
        break;
    case ColliderRole::None: break;
    }
    c.role = ColliderRole::None;
    c.body = nullptr;
    c.hits.clear();
    c.queriedTick = 0;
    c.candidatesTick = 0;
}

void PhysicsWorld::Impl::addSolidObject(ColRec& c)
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
    // The mask is kDynamicGroup alone, so solids pair with dynamic bodies and not with each other
    // or with kinematic ones.
    bt.addCollisionObject(c.object3d.get(), moving ? kKinematicGroup : kStaticGroup, kDynamicGroup);
    // Not simulated: its bounds are refreshed by hand when it moves.
    c.object3d->setActivationState(ISLAND_SLEEPING);
    touched = true;
}

void PhysicsWorld::Impl::placeSolid(ColRec& c)
{
    // Bullet takes the matrix row by row while the box axes are its columns, so the first row is
    // the x of all three axes.
    btMatrix3x3 basis(c.box.axis[0].x, c.box.axis[1].x, c.box.axis[2].x, c.box.axis[0].y, c.box.axis[1].y,
                      c.box.axis[2].y, c.box.axis[0].z, c.box.axis[1].z, c.box.axis[2].z);
    c.object3d->setWorldTransform(btTransform(basis, toBt(c.box.center)));
}

void PhysicsWorld::Impl::resolve(ColRec& c)
{
    c.queued = false;
    if (c.dead) return;
    leaveRole(c);
    if (!c.live) return;
    c.body = bodyFor(*c.object);
    c.watch.capture(world, *c.object);
    c.boxPlacements = ~0ull;  // a part's box came from its body
    refreshBox(c);
    c.changed = true;
    if (c.collider->isTrigger()) {
        c.role = ColliderRole::Trigger;
        grid.insert(c);
        triggers.push_back(&c);
        (c.isMover() ? movingTriggers : stillTriggers).push_back(&c);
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

void PhysicsWorld::Impl::resolveStructure()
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

void PhysicsWorld::Impl::findZones()
{
    zones.clear();
    for (auto& b : bodies) {
        if (!b->inWorld || b->kinematic) continue;
        // A sleeping body stays where its zone was last found.
        const bool asleep = b->body->getActivationState() == ISLAND_SLEEPING;
        if (!asleep || !b->zoneKnown) {
            btVector3 lo, hi;
            b->body->getAabb(lo, hi);
            const Vec3 pad{kNear, kNear, kNear};
            b->zone = {fromBt(lo) - pad, fromBt(hi) + pad};
            // Stays false while the body is awake, so its zone is found afresh on each call; the
            // first call that finds it asleep computes the zone once more and keeps it.
            b->zoneKnown = asleep;
        }
        zones.push_back(b->zone);
    }
}

bool PhysicsWorld::Impl::nearBodies(const Aabb& box) const
{
    for (const Aabb& z : zones)
        if (z.overlaps(box)) return true;
    return false;
}

void PhysicsWorld::Impl::placeInBullet(ColRec& c)
{
    placeSolid(c);
    bt.updateSingleAabb(c.object3d.get());
    c.stale = false;
    touched = true;
}

void PhysicsWorld::Impl::syncSolids()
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
                touched = true;
            }
            if (!c.moving) {
                // First move: from now on it is a kinematic object that triggers see.
                c.moving = true;
                // Bullet takes the filter group when an object is added, so going from static to
                // kinematic needs a removal and a new addition.
                bt.removeCollisionObject(c.object3d.get());
                c.object3d->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
                placeSolid(c);
                bt.addCollisionObject(c.object3d.get(), kKinematicGroup, kDynamicGroup);
                c.object3d->setActivationState(ISLAND_SLEEPING);
                touched = true;
            }
            c.watch.capture(world, *c.object);
            c.changed = true;
            c.stale = true;
        }
        // A solid far from the zones stays stale and is tried again on each call, so it is placed
        // once a body comes near, even if it has stopped moving by then.
        if (c.stale && nearBodies(c.aabb)) placeInBullet(c);
    }
}

void PhysicsWorld::Impl::freshen(const Aabb& region)
{
    // A region wholly inside one zone needs no work, because syncSolids has already placed the
    // stale solids overlapping that zone. A region covered only by several zones together still
    // goes through the loop.
    for (const Aabb& z : zones)
        if (z.min.x <= region.min.x && z.min.y <= region.min.y && z.min.z <= region.min.z &&
            z.max.x >= region.max.x && z.max.y >= region.max.y && z.max.z >= region.max.z)
            return;
    for (ColRec* c : solids)
        if (c->stale && c->aabb.overlaps(region)) placeInBullet(*c);
}

}  // namespace bw
