// Colliders: their world boxes, and joining and leaving the physics world.
#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsState.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <cmath>

namespace bw {

// Connects a collider to the physics world and works out its oriented box from its size, centre
// and object pose. Enabling finds the world and attaches to it; from then on a changed trigger
// flag, size or centre is reported through shapeChanged, which does nothing while physics_ is
// null. placeBox keeps the turned box and its centre offset in placed_, calls place only when
// rotation, scale or shape differ, and otherwise just adds the object's position. worldBox takes
// the same path.
void Collider::onEnable()
{
    physics_ = PhysicsWorld::of(world());
    if (physics_ != nullptr) physics_->attach(*this);
}

void Collider::onDisable()
{
    if (physics_ != nullptr) physics_->detach(*this);
}

void Collider::setTrigger(bool trigger)
{
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    shapeChanged();
}

void Collider::shapeChanged()
{
    if (physics_ != nullptr) physics_->shapeChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const
{
    // A live record already holds the answer, and a null body in it means there is none, so the
    // hierarchy is not searched.
    if (rec_ != nullptr && rec_->live) return rec_->body != nullptr ? rec_->body->rb : nullptr;
    // Not in a physics world yet: the nearest enabled body up the hierarchy.
    for (GameObject* g = &gameObject(); g != nullptr; g = g->parent().tryGet())
        if (auto* rb = g->getComponent<Rigidbody>(); rb != nullptr && rb->enabled()) return rb;
    return nullptr;
}

void BoxCollider::bind(Binder<BoxCollider>& b)
{
    b.field("size", &BoxCollider::size_, [](const Vec3& s) { return s.x >= 0 && s.y >= 0 && s.z >= 0; },
            "a size of 0 or more on each axis")
        .field("center", &BoxCollider::center_)
        .field("isTrigger", &BoxCollider::isTrigger_);
}

void BoxCollider::setSize(const Vec3& size)
{
    if (size == size_) return;
    size_ = size;
    shapeChanged();
}

void BoxCollider::setCenter(const Vec3& center)
{
    if (center == center_) return;
    center_ = center;
    shapeChanged();
}

Obb BoxCollider::worldBox() const
{
    Obb box;
    Aabb bounds;
    placeBox(box, bounds);
    return box;
}

void BoxCollider::placeBox(Obb& box, Aabb& bounds) const
{
    const GameObject& o = gameObject();
    const std::uint64_t turns = o.worldRotationVersion();
    const bool sameShape = sameBits(size_, placed_.size) && sameBits(center_, placed_.center);
    if (placed_.count == 0 || turns != placed_.rotationVersion) {
        // It may have turned or been scaled, perhaps to the same values (a pose copied back).
        const Quat q = o.rotation();
        const Vec3 s = o.lossyScale();
        if (placed_.count == 0 || !sameBits(q, placed_.rotation) || !sameBits(s, placed_.scale) || !sameShape)
            place(q, s);
        // Stored even when the values matched, so a pose copied back is compared once and later
        // calls skip the comparison.
        placed_.rotationVersion = turns;
    } else if (!sameShape) {
        place(o.rotation(), o.lossyScale());
    }
    box = placed_.box;
    box.center = o.position() + placed_.offset;
    bounds = {box.center - placed_.extent, box.center + placed_.extent};
}

void BoxCollider::place(const Quat& q, const Vec3& s) const
{
    placed_.rotation = q;
    placed_.scale = s;
    placed_.size = size_;
    placed_.center = center_;
    // A mirrored axis still gives a positive half size: size 2 with scale -3 gives |2 * -3| * 0.5
    // = 3.
    const Vec3 half{std::abs(size_.x * s.x) * 0.5, std::abs(size_.y * s.y) * 0.5, std::abs(size_.z * s.z) * 0.5};
    // Built around the origin, since placeBox adds the position on each call and a mere move
    // leaves this box valid.
    placed_.box = Obb::fromPose({}, q, half);
    // As transformPoint(center_) scales and rotates it before adding the position.
    placed_.offset = q * Vec3{center_.x * s.x, center_.y * s.y, center_.z * s.z};
    placed_.extent = placed_.box.extent();
    ++placed_.count;
}

}  // namespace bw
