#pragma once
// What the physics world keeps for each rigid body and collider. Internal to
// the physics module.
#include "platform/physics/Geometry.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/LinePool.h"
#include "platform/runtime/World.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace bw {

class BoxCollider;
class Collider;
class Rigidbody;

namespace detail {

// Notices a pose written on an object or any ancestor, and a change of
// parent: the object's world pose version, checked every step for every
// collider and body.
class PoseWatch {
public:
    void capture(const World&, const GameObject& object)
    {
        object_ = &object;
        version_ = object.worldPoseVersion();
    }
    bool changed() const { return object_ == nullptr || object_->worldPoseVersion() != version_; }
    // After writing the object's own pose.
    void refreshSelf() { version_ = object_->worldPoseVersion(); }

private:
    const GameObject* object_ = nullptr;
    std::uint64_t version_ = 0;
};

enum class ColliderRole : std::uint8_t { None, Part, Solid, Trigger };

// Trigger-grid cells x0..x1 by z0..z1 (empty when x1 < x0).
struct CellRange {
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    bool operator==(const CellRange&) const = default;
};

struct BodyRec;
struct GridCell;

// The grid cells a collider is listed in or searched. A box of a walker's
// size spans at most four, kept inline so that a step reads them with the
// record instead of from a heap block of their own.
template <typename P>
class CellList {
public:
    void clear()
    {
        size_ = 0;
        more_.clear();
    }
    void push_back(P p)
    {
        if (size_ < kInline) {
            inline_[size_] = p;
        } else {
            if (size_ == kInline) more_.assign(inline_, inline_ + kInline);
            more_.push_back(p);
        }
        ++size_;
    }
    const P* begin() const { return size_ <= kInline ? inline_ : more_.data(); }
    const P* end() const { return begin() + size_; }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }

private:
    static constexpr std::uint32_t kInline = 4;
    std::uint32_t size_ = 0;
    P inline_[kInline] = {};
    std::vector<P> more_;
};

// What a step reads and writes of a walker's trigger lies in its first five
// cache lines, in the order it reads them; the box's axes come after its
// centre, as a move needs only the centre and bounds.
struct alignas(64) ColRec {
    BW_LINE_ALIGNED_NEW(ColRec);
    Collider* collider;
    GameObject* object;
    std::uint64_t order;  // the component's creation order
    bool live = false;    // enabled on an active object
    bool dead = false;    // its object is destroyed
    bool queued = false;  // waiting for its role to be worked out
    ColliderRole role = ColliderRole::None;
    bool moving = false;      // moved by its pose since it joined (solids and triggers)
    bool changed = true;      // its box changed in this step
    bool stale = false;       // a moving solid whose Bullet object lags its pose
    bool big = false;         // a trigger too big for the grid's cells (listed in its big cell)
    BodyRec* body = nullptr;  // attached rigid body (parts and triggers)
    PoseWatch watch;
    // A box collider, and its placements() when it last placed box
    // (~0: box was last written otherwise, so it is placed in full).
    std::uint64_t boxPlacements = ~0ull;
    const BoxCollider* boxCollider = nullptr;
    Aabb aabb;
    // A mover: the trigger pairs it was found in, as the volumes in the
    // cells it searched stood at grid tick queriedTick.
    std::uint64_t candidatesTick = 0;  // 0: gather the candidates again
    // A trigger: the grid cells it is listed in.
    CellRange cells;
    CellRange queryCells;
    std::uint64_t queriedTick = 0;  // 0: search again
    struct Hit {
        std::uint64_t a, b;
        ColRec* ca;
        ColRec* cb;
    };
    std::vector<Hit> hits;
    // A trigger's cells, kept while it stays in them (while cells is
    // queryCells, the cells it searched).
    CellList<GridCell*> listedIn;
    // The volumes listed in the cells searched, as the lists stood at candidatesTick.
    std::vector<ColRec*> candidates;
    std::uint64_t queryStamp = 0;
    Obb box;
    CellList<const GridCell*> searched;  // the cells searched (none when too many for the grid)

    // Last, as no step reads them for a trigger:
    // A part: its box in the body's centre-of-mass frame.
    btTransform partLocal;
    // A solid: its own Bullet object.
    std::unique_ptr<btCollisionObject> object3d;
    std::unique_ptr<btBoxShape> shape;
    Vec3 shapeHalf;

    bool isMover() const
    {
        switch (role) {
        case ColliderRole::Part: return true;
        case ColliderRole::Solid: return moving;
        case ColliderRole::Trigger: return moving || body != nullptr;
        default: return false;
        }
    }
};

struct BodyRec {
    Rigidbody* rb;
    GameObject* object;
    std::uint64_t order;
    bool live = false;
    bool dead = false;

    // Where a kinematic body is led each step. Attached to the body only while
    // it is kinematic, so Bullet spends no interpolation on dynamic bodies,
    // whose pose is read from the body itself.
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btBoxShape>> childShapes;
    std::vector<ColRec*> parts;  // in creation order
    bool partsDirty = true;
    bool shapeDirty = true;
    bool inWorld = false;

    Vec3 com;  // centre of mass in the object's frame
    PoseWatch watch;
    bool kinematic = false;  // as applied to Bullet
    double mass = -1;
    bool frozen = false;
    bool gravity = true;
    bool movedThisStep = false;
    // A kinematic body led somewhere this step. One that stood still for a
    // whole step has its velocity from standing; it then sleeps, so Bullet
    // spends nothing on it, until it is led again.
    bool led = true;
    // Where moving solids must be kept up to date around it (see findZones),
    // kept while it sleeps.
    Aabb zone;
    bool zoneKnown = false;
    bool reattached = false;  // enabled again after being out of the world
    std::uint64_t teleports = 0;
    std::uint64_t builds = 0;
};

}  // namespace detail
}  // namespace bw
