// Rigid bodies: their Bullet bodies built from their parts, their flags kept
// in line with the component, poses synced in and written back, and drag.
#include "platform/physics/PhysicsImpl.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

namespace bw {

using namespace detail;

namespace {

// Builds a Bullet body for each rigid body from its part boxes and carries poses both ways between
// object and body. buildBody works out the centre of mass, shape and mass, then has applyFlags add
// the body to the world as kinematic or dynamic. syncBodies brings changed flags, pending
// velocities and moved objects into Bullet, and writeBack copies active dynamic bodies back to
// their objects. Kinematic bodies follow their objects and are put to sleep by settleKinematic
// once they are no longer led. Changes set touched, which keeps atRest from answering true.
Vec3 absScale(const Vec3& s)
{
    return {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
}

}  // namespace

void PhysicsWorld::Impl::preTick(btDynamicsWorld* w, btScalar dt)
{
    auto* self = static_cast<Impl*>(w->getWorldUserInfo());
    for (auto& b : self->bodies) {
        if (!b->inWorld || b->kinematic || !b->body->isActive()) continue;
        // Dividing by 1 + drag * dt slows the body but cannot reverse it for a drag of 0 or more:
        // with drag 2 and dt 0.02 a speed of 5.2 becomes 5.2 / 1.04 = 5. With no drag the divisor
        // is exactly 1 and the velocity is left alone.
        const double lin = 1.0 + b->rb->drag * dt;
        const double ang = 1.0 + b->rb->angularDrag * dt;
        if (lin != 1.0) b->body->setLinearVelocity(b->body->getLinearVelocity() / lin);
        if (ang != 1.0) b->body->setAngularVelocity(b->body->getAngularVelocity() / ang);
    }
}

btTransform PhysicsWorld::Impl::objectTransform(const BodyRec& b) const
{
    const Vec3 p = b.object->position();
    const Quat q = b.object->rotation();
    // Bullet places a body by its centre of mass, so the object's position is shifted by the
    // rotated com; writeBack undoes the same shift.
    return toBt(p + q * b.com, q);
}

btVector3 PhysicsWorld::Impl::inertiaFor(const BodyRec& b, double mass) const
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

void PhysicsWorld::Impl::buildBody(BodyRec& b)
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
        // The body's position and rotation are taken out but not its scale, so part centres and
        // half sizes stay in world units.
        pb.center = inv * (o.transformPoint(box->center()) - origin);
        pb.rotation = (inv * o.rotation()).normalized();
        const Vec3 s = absScale(o.lossyScale());
        pb.half = Vec3{box->size().x * s.x, box->size().y * s.y, box->size().z * s.z} * 0.5;
        const double v = 8 * pb.half.x * pb.half.y * pb.half.z;
        volume += v;
        weighted += pb.center * v;
        boxes.push_back(pb);
    }
    // Each box counts by its volume: volumes 8 and 1 with centres at x = 0 and x = 3 give 3 / 9,
    // about 0.33. With no boxes, or only flat ones, the volume is 0 and the object's origin is
    // used, which avoids a division by zero.
    b.com = rb.autoCenterOfMass ? (volume > 0 ? weighted / volume : Vec3{}) : rb.centerOfMass;

    // The old shapes go once the body holds the new ones.
    auto oldChildren = std::move(b.childShapes);
    b.childShapes.clear();
    std::unique_ptr<btCollisionShape> shape;
    // A lone btBoxShape is centred on the body's origin and unturned, so it fits only when the one
    // box sits exactly on the centre of mass; otherwise a compound carries the offset and
    // rotation.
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
    // Bullet treats mass 0 as immovable, so a dynamic body gets at least 1e-6.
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
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape.get(), inertiaFor(b, mass));
        info.m_startWorldTransform = t;
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(kUserBody);
        b.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
        // No gyroscopic term: the game's bodies are boxes that barely spin,
        // and the term costs a solve per body per step.
        b.body->setFlags(b.body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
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
    // Captured after placing, so syncBodies does not mistake the pose just used for a move and
    // stop the body.
    b.watch.capture(world, *b.object);
    b.movedThisStep = true;
    touched = true;
}

void PhysicsWorld::Impl::applyFlags(BodyRec& b)
{
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    const bool kinematic = rb.isKinematic;
    // Bullet takes the filter group when a body is added, so a switch between kinematic and
    // dynamic takes the body out and adds it again with its new flags and mass.
    if (kinematic != b.kinematic || !b.inWorld) {
        if (b.inWorld) bt.removeRigidBody(&body);
        b.kinematic = kinematic;
        if (kinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                                   ~btCollisionObject::CF_STATIC_OBJECT);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            // setMotionState copies the motion state's transform into the body, so the current
            // pose is stored there first; otherwise the body would jump to an older one.
            b.motion->setWorldTransform(body.getWorldTransform());
            body.setMotionState(b.motion.get());
            body.forceActivationState(DISABLE_DEACTIVATION);
            b.led = true;
            bt.addRigidBody(&body, kKinematicGroup, kDynamicGroup);
            b.mass = 0;
        } else {
            const double mass = std::max(rb.mass, 1e-6);
            body.setCollisionFlags(body.getCollisionFlags() &
                                   ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
            body.setMotionState(nullptr);
            body.setMassProps(mass, inertiaFor(b, mass));
            body.updateInertiaTensor();
            body.forceActivationState(ACTIVE_TAG);
            body.setDeactivationTime(0);
            bt.addRigidBody(&body, kDynamicGroup, btBroadphaseProxy::AllFilter);
            b.mass = mass;
            b.gravity = !rb.useGravity;  // re-apply below: adding resets gravity
        }
        b.inWorld = true;
        touched = true;
    }
    if (!kinematic && rb.mass != b.mass) {
        const double mass = std::max(rb.mass, 1e-6);
        body.setMassProps(mass, inertiaFor(b, mass));
        body.updateInertiaTensor();
        b.mass = rb.mass;
        touched = true;
    }
    if (rb.freezeRotation != b.frozen) {
        touched = true;
        b.frozen = rb.freezeRotation;
        // A factor of 0 stops later impulses from turning the body but leaves its present spin,
        // which is why that is cleared as well.
        body.setAngularFactor(b.frozen ? 0.0 : 1.0);
        if (b.frozen) body.setAngularVelocity(btVector3(0, 0, 0));
    }
    if (!kinematic && rb.useGravity != b.gravity) {
        b.gravity = rb.useGravity;
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(b.gravity ? toBt(gravity) : btVector3(0, 0, 0));
    }
}

void PhysicsWorld::Impl::syncBodies()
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
            touched = true;
        }
        if (!b.watch.changed()) continue;
        touched = true;
        const btTransform t = objectTransform(b);
        if (b.kinematic) {
            // Followed at this step; Bullet derives the velocity that pushes others.
            b.motion->setWorldTransform(t);
            lead(b);
        } else {
            // An object moved from outside teleports its dynamic body: both transforms are set so
            // nothing is interpolated across the jump, and velocities and forces are cleared so
            // the old motion does not carry on from the new place.
            b.body->setWorldTransform(t);
            b.body->setInterpolationWorldTransform(t);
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

void PhysicsWorld::Impl::lead(BodyRec& b)
{
    b.led = true;
    if (b.body->getActivationState() != DISABLE_DEACTIVATION) b.body->forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsWorld::Impl::settleKinematic()
{
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.inWorld || !b.kinematic) continue;
        // A led body stays awake through the first call after lead and is put to sleep by the next
        // one if lead has not run again. The state is forced because setActivationState does
        // nothing while DISABLE_DEACTIVATION is set.
        if (b.led)
            b.led = false;
        else if (b.body->getActivationState() != ISLAND_SLEEPING)
            b.body->forceActivationState(ISLAND_SLEEPING);
    }
}

bool PhysicsWorld::Impl::atRest() const
{
    // A change may reach a sleeping body only when Bullet next steps, so the sleeping states alone
    // do not prove rest.
    if (touched) return false;
    for (const auto& bp : bodies) {
        const BodyRec& b = *bp;
        if (b.inWorld && !b.kinematic && b.body->getActivationState() != ISLAND_SLEEPING) return false;
    }
    // Bullet wakes a sleeping body that an awake kinematic body touches (its
    // bounds overlap), whether or not the kinematic body moves.
    btCollisionDispatcher& d = const_cast<btCollisionDispatcher&>(dispatcher);
    for (int i = 0; i < d.getNumManifolds(); ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        for (const btCollisionObject* o : {m->getBody0(), m->getBody1()})
            if (o->isKinematicObject() && o->getActivationState() != ISLAND_SLEEPING) return false;
    }
    return true;
}

void PhysicsWorld::Impl::restStep(double dt)
{
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.inWorld) continue;
        btRigidBody& body = *b.body;
        if (b.kinematic) {
            // saveKinematicState derives the velocity from the movement since the last saved pose,
            // so a body that has stopped gets zero instead of keeping the velocity of its last
            // move.
            if (body.getActivationState() != ISLAND_SLEEPING) body.saveKinematicState(dt);
        } else {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        body.clearForces();
    }
}

void PhysicsWorld::Impl::writeBack()
{
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        // Kinematic bodies are skipped because their objects lead them, sleeping ones because
        // their pose no longer changes.
        if (!b.live || !b.inWorld || b.kinematic || !b.body->isActive()) continue;
        const btTransform& t = b.body->getWorldTransform();
        const Quat q = fromBt(t.getRotation());
        // The reverse of objectTransform: with com (0, 1, 0), no rotation and a Bullet origin at y
        // = 5, the object goes to y = 4.
        b.object->setPose(fromBt(t.getOrigin()) - q * b.com, q);
        // Keeps syncBodies from seeing this write as an outside move, which would zero the body's
        // velocity.
        b.watch.refreshSelf();
        b.movedThisStep = true;
    }
}

}  // namespace bw
