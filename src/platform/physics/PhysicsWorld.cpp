// The physics world's facade: what the components and the engine call, each
// a short step into PhysicsWorld::Impl (see PhysicsImpl.h for where its parts
// live), and installPhysics.
#include "platform/physics/PhysicsImpl.h"

namespace bw {

using namespace detail;

namespace {

// Bullet's contact pools, sized to the game: a level keeps a few contact
// manifolds (the bus on its ground tiles) where Bullet's defaults reserve
// 4,096 of each, megabytes cleared at start-up. Beyond the pools Bullet
// takes memory from the heap, so a busier scene still works.
btDefaultCollisionConstructionInfo collisionPools()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}

}  // namespace

PhysicsWorld::Impl::Impl(World& w)
    : world(w), config(collisionPools()), dispatcher(&config), bt(&dispatcher, &broadphase, &solver, &config)
{
    bt.setGravity(btVector3(0, -9.81, 0));
    // Four passes hold the bus on its wheels as well as the default ten.
    bt.getSolverInfo().m_numIterations = 4;
    // Bodies below their sleep thresholds for a second fall asleep (the
    // library's default is two): a bus at a stop stops costing sooner.
    gDeactivationTime = kRestBeforeSleep;
    bt.setForceUpdateAllAabbs(false);
    bt.setInternalTickCallback(&Impl::preTick, this, true);
}

PhysicsWorld::Impl::~Impl()
{
    // Bullet's world reads its objects when it goes, so take them out first.
    for (auto& b : bodies)
        if (b->inWorld) bt.removeRigidBody(b->body.get());
    for (auto& c : colliders)
        if (c->object3d && c->object3d->getBroadphaseHandle() != nullptr) bt.removeCollisionObject(c->object3d.get());
}

// ---- PhysicsWorld ------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}

PhysicsWorld* PhysicsWorld::of(World& world)
{
    return world.system<PhysicsWorld>();
}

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

std::uint64_t PhysicsWorld::restingStepCount() const
{
    return impl_->skippedSteps;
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
    if (m.atRest()) {
        m.restStep(dt);
        ++m.skippedSteps;
    } else {
        m.bt.stepSimulation(dt, 0, dt);
    }
    m.touched = false;
    m.settleKinematic();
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
            m.anyDead = true;
            c->collider->rec_ = nullptr;
            any = true;
        }
    for (auto& b : m.bodies)
        if (b->object == &object && !b->dead) {
            if (b->inWorld) m.bt.removeRigidBody(b->body.get());
            b->inWorld = false;
            b->live = false;
            b->dead = true;
            m.anyDead = true;
            m.touched = true;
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
    m.touched = true;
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
        rec->boxCollider = dynamic_cast<const BoxCollider*>(&collider);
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
