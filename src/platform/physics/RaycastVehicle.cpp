// The raycast vehicle over the physics library's own, with the wheels' rays
// cast against the physics world's gathered solids.
#include "platform/physics/RaycastVehicle.h"

#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

namespace bw {

namespace {

// The wheels' rays, against the solids gathered before them.
class Raycaster : public btVehicleRaycaster {
public:
    Raycaster(PhysicsWorld& physics, const Rigidbody& self) : physics_(physics), self_(self) {}

    // Replaces the solids that castRay tests, so it must run before the wheels cast in each step.
    // The chassis itself is passed as the body to ignore, or the rays could hit it.
    void gather(const Aabb& region) { physics_.gather(region, near_, &self_); }

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override
    {
        RaycastHit hit;
        if (!physics_.raycast(fromBt(from), fromBt(to), near_, &hit)) return nullptr;
        result.m_hitPointInWorld = toBt(hit.point);
        result.m_hitNormalInWorld = toBt(hit.normal);
        // Bullet wants the hit as a share of the ray, not a length: a hit 0.6 along a ray of 1.2
        // gives 0.5.
        result.m_distFraction = hit.distance / (to - from).length();
        // The vehicle only tests the pointer for null.
        return &physics_;
    }

private:
    PhysicsWorld& physics_;
    const Rigidbody& self_;
    RayNeighbourhood near_;
};

}  // namespace

struct RaycastVehicle::Impl {
    Impl(PhysicsWorld& physics, Rigidbody& chassis, btRigidBody& b, const btRaycastVehicle::btVehicleTuning& t)
        : body(&b), tuning(t), raycaster(physics, chassis), vehicle(tuning, body, &raycaster)
    {
    }
    // Borrowed from the chassis' physics record, so it must outlive this vehicle. The members
    // below are built in declaration order: vehicle comes last because it takes the tuning and
    // keeps a pointer to raycaster.
    btRigidBody* body;
    btRaycastVehicle::btVehicleTuning tuning;
    Raycaster raycaster;
    btRaycastVehicle vehicle;
};

namespace {

btRaycastVehicle::btVehicleTuning tuningOf(const RaycastVehicle::Suspension& s)
{
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = s.stiffness;
    tuning.m_suspensionDamping = s.damping;
    tuning.m_suspensionCompression = s.compression;
    tuning.m_frictionSlip = s.tyreGrip;
    // Metres to Bullet's centimetres: a travel of 0.3 becomes 30.
    tuning.m_maxSuspensionTravelCm = s.travel * 100;
    tuning.m_maxSuspensionForce = s.maxForce;
    return tuning;
}

}  // namespace

// The chassis must already have its Bullet body, as it is dereferenced here; hasBody tells.
RaycastVehicle::RaycastVehicle(PhysicsWorld& physics, Rigidbody& chassis, const Suspension& suspension)
    : impl_(std::make_unique<Impl>(physics, chassis, *chassis.bulletBody(), tuningOf(suspension)))
{
    // Right, up and forward are the chassis' x, y and z axes.
    impl_->vehicle.setCoordinateSystem(0, 1, 2);
}

RaycastVehicle::~RaycastVehicle() = default;

bool RaycastVehicle::hasBody(const Rigidbody& rb)
{
    return rb.bulletBody() != nullptr;
}

// False once the component holds a different Bullet body, or none, since body is set only at
// construction.
bool RaycastVehicle::drives(const Rigidbody& rb) const
{
    return rb.bulletBody() == impl_->body;
}

void RaycastVehicle::addWheel(const Vec3& connection, double restLength, double radius, bool front,
                              double rollInfluence)
{
    // In the chassis' frame, the suspension points straight down and the axle along negative x.
    btWheelInfo& info = impl_->vehicle.addWheel(toBt(connection), btVector3(0, -1, 0), btVector3(-1, 0, 0), restLength,
                                                radius, impl_->tuning, front);
    info.m_rollInfluence = rollInfluence;
}

int RaycastVehicle::wheelCount() const
{
    return impl_->vehicle.getNumWheels();
}

Vec3 RaycastVehicle::chassisCenter() const
{
    return fromBt(impl_->body->getWorldTransform().getOrigin());
}

Vec3 RaycastVehicle::chassisVelocity() const
{
    return fromBt(impl_->body->getLinearVelocity());
}

double RaycastVehicle::chassisMass() const
{
    // A body Bullet treats as immovable has inverse mass 0; the floor makes that 1e9 instead of a
    // division by zero.
    return 1.0 / std::max(impl_->body->getInvMass(), 1e-9);
}

void RaycastVehicle::pushChassis(const Vec3& force)
{
    impl_->body->applyCentralForce(toBt(force));
}

void RaycastVehicle::wakeChassis()
{
    if (impl_->body->getActivationState() != DISABLE_DEACTIVATION)
        impl_->body->forceActivationState(DISABLE_DEACTIVATION);
}

void RaycastVehicle::letChassisRest()
{
    if (impl_->body->getActivationState() == DISABLE_DEACTIVATION) {
        // Bullet's plain setActivationState refuses to leave DISABLE_DEACTIVATION, so the change
        // is forced.
        impl_->body->forceActivationState(ACTIVE_TAG);
        // Starts the rest count afresh: the chassis must stay slow for the full kRestBeforeSleep
        // before it sleeps.
        impl_->body->setDeactivationTime(0);
    }
}

bool RaycastVehicle::chassisAsleep() const
{
    return impl_->body->getActivationState() == ISLAND_SLEEPING;
}

void RaycastVehicle::resetSuspension()
{
    impl_->vehicle.resetSuspension();
    // Bullet's reset leaves the wheels' spin alone, and a wheel off the ground would go on turning
    // by it.
    for (int i = 0; i < impl_->vehicle.getNumWheels(); ++i) impl_->vehicle.getWheelInfo(i).m_deltaRotation = 0;
}

void RaycastVehicle::setSteering(int wheel, double radians)
{
    impl_->vehicle.setSteeringValue(radians, wheel);
}

void RaycastVehicle::setEngineForce(int wheel, double newtons)
{
    impl_->vehicle.applyEngineForce(newtons, wheel);
}

// Bullet applies the brake only to a wheel whose engine force is zero.
void RaycastVehicle::setBrake(int wheel, double impulse)
{
    impl_->vehicle.setBrake(impulse, wheel);
}

void RaycastVehicle::update(double dt, double reach)
{
    btVector3 lo, hi;
    impl_->body->getAabb(lo, hi);
    // Grown sideways and downwards but not up, as the wheels' rays run down from the chassis. With
    // reach 1, a box from y 0.5 to 3 becomes -0.5 to 3. A solid outside this region is missed by
    // updateVehicle's rays, so reach must cover them.
    impl_->raycaster.gather({fromBt(lo) - Vec3{reach, reach, reach}, fromBt(hi) + Vec3{reach, 0, reach}});
    impl_->vehicle.updateVehicle(dt);
}

Vec3 RaycastVehicle::connection(int wheel) const
{
    return fromBt(impl_->vehicle.getWheelInfo(wheel).m_chassisConnectionPointCS);
}

double RaycastVehicle::suspensionLength(int wheel) const
{
    return impl_->vehicle.getWheelInfo(wheel).m_raycastInfo.m_suspensionLength;
}

bool RaycastVehicle::onGround(int wheel) const
{
    return impl_->vehicle.getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

// Radians summed over the updates, not wrapped to one turn.
double RaycastVehicle::rotation(int wheel) const
{
    return impl_->vehicle.getWheelInfo(wheel).m_rotation;
}

}  // namespace bw
