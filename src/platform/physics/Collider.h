#pragma once
// Colliders: the shapes of bodies, the static world, and trigger volumes.
//
// A trigger collider reports enter, stay (every physics step) and exit to
// the scripts of both objects, each given the other's collider; the object
// carrying the attached rigid body hears it too. A volume meets colliders
// that move: those of rigid bodies and those moved by their pose since they
// joined the world (a walker on a path), triggers or not. A collider that
// has never moved is static scenery, which no volume reports.
//
// A collider that is disabled, or whose object is deactivated, leaves every
// volume: the exit comes in the next physics step, to the scripts that are
// still active. A destroyed collider leaves silently.
//
// The first box collider on an object or its children:
//   obj.getComponentInChildren<BoxCollider>()   (the object's own: getComponent)
#include "platform/physics/Geometry.h"
#include "platform/runtime/Binding.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/LinePool.h"
#include "platform/runtime/TriggerShape.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bw {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct ColRec;
}

class Collider : public TriggerShape {
public:
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);

    // The rigid body this collider belongs to: the nearest body on its object
    // or an ancestor; null for static colliders.
    Rigidbody* attachedRigidbody() const;

    // The collider's box in the world at the object's current pose.
    virtual Obb worldBox() const = 0;
    Aabb bounds() const { return worldBox().bounds(); }
    // worldBox() and its bounds at once (what the physics world refreshes).
    virtual void placeBox(Obb& box, Aabb& bounds) const
    {
        box = worldBox();
        bounds = box.bounds();
    }

    void onEnable() override;
    void onDisable() override;

protected:
    // Tells the physics world the shape changed.
    void shapeChanged();
    bool isTrigger_ = false;

private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
    detail::ColRec* rec_ = nullptr;
};

// Aligned to cache lines: what a walker's move reads of it lies in three.
class alignas(64) BoxCollider : public Collider {
public:
    BW_LINE_ALIGNED_NEW(BoxCollider);
    // Size and centre are in the object's frame (the object's scale applies).
    Vec3 size() const { return size_; }
    void setSize(const Vec3& size);
    Vec3 center() const { return center_; }
    void setCenter(const Vec3& center);

    Obb worldBox() const override;
    void placeBox(Obb& box, Aabb& bounds) const override;
    // Counts the times the box was worked out again from a rotation, scale
    // or shape (not a mere move).
    std::uint64_t placements() const { return placed_.count; }
    // What placeBox gives, for a box and bounds that it gave when
    // placements() was `count`, when since then only the object's position
    // may have changed: the centre and bounds follow it, the rest stands.
    // False (nothing written) when the box must be placed again.
    // o is this collider's object.
    bool followPosition(const GameObject& o, Obb& box, Aabb& bounds, std::uint64_t count) const
    {
        if (count != placed_.count || placed_.count == 0 || o.worldRotationVersion() != placed_.rotationVersion ||
            !sameBits(size_, placed_.size) || !sameBits(center_, placed_.center))
            return false;
        box.center = o.position() + placed_.offset;
        bounds = {box.center - placed_.extent, box.center + placed_.extent};
        return true;
    }

    static void bind(Binder<BoxCollider>& b);

private:
    Vec3 size_ = Vec3::one();
    Vec3 center_;

    // What the last placed box took from the object's world rotation and
    // scale and from size and centre, reused while those are the same bit
    // for bit; the rotation is compared only when the object's world
    // rotation version says it may have turned (walkers move far more often
    // than they turn).
    struct Placed {
        // What a mere move reads first, side by side, right after size_ and center_.
        std::uint64_t count = 0;            // times worked out (none yet: 0)
        std::uint64_t rotationVersion = 0;  // when rotation and scale were last compared
        Vec3 size, center;
        Vec3 offset;                        // the box centre from the object's world position
        Vec3 extent;                        // half sizes of the bounds
        Quat rotation;
        Vec3 scale;
        Obb box;                            // axes and half sizes (the centre is the object's)
    };
    mutable Placed placed_;
    // Works placed_ out again for world rotation q and scale s.
    void place(const Quat& q, const Vec3& s) const;
};

}  // namespace bw
