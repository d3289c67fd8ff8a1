#pragma once
// Scene objects: name, tag, active flag, parent and children, pose, components.
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"
#include "platform/runtime/LinePool.h"
#include "platform/runtime/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class World;

// Aligned to cache lines, so that what a move writes lies in the first two.
class alignas(64) GameObject {
public:
    BW_LINE_ALIGNED_NEW(GameObject);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    ObjRef ref() const { return self_; }
    World& world() const { return *world_; }

    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    // Slash path from the scene root, e.g. "Canvas/Menu/Play".
    std::string path() const;

    // Own flag, and own flag with every ancestor's.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Marked for destruction at the end of this frame.
    bool destroyed() const { return destroyPending_; }
    // Kept alive across scene loads (set on the root of its hierarchy).
    bool survivesLoads() const;

    ObjRef parent() const { return parent_; }
    // Reparents; keepWorldPose keeps the world position and rotation.
    void setParent(ObjRef parent, bool keepWorldPose = true);
    std::size_t childCount() const { return children_.size(); }
    ObjRef child(long long index) const;  // throws IndexOutOfRange
    const std::vector<ObjRef>& children() const { return children_; }
    // Finds a descendant by a slash path of names relative to this object.
    ObjRef findChild(std::string_view relativePath) const;
    ObjRef root() const;

    // Pose. Local values are relative to the parent; the others are in the world.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p)
    {
        localPosition_ = p;
        touchPose(false);
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q)
    {
        localRotation_ = q.normalized();
        touchPose(true);
    }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(Quat::euler(degrees)); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s);
    // Product of the scales up the hierarchy.
    Vec3 lossyScale() const
    {
        refreshRotation();
        return worldScale_;
    }

    Vec3 position() const
    {
        refreshPose();
        return worldPosition_;
    }
    void setPosition(const Vec3& p)
    {
        if (parent_.isNull() && !poseStale_) {
            // A root's world position is its local one: written at once, it
            // stays fresh (what recomputePose would give), while the versions
            // move as for any write and the children go stale.
            localPosition_ = p;
            worldPosition_ = p;
            ++poseVersion_;
            ++worldPoseVersion_;
            if (!children_.empty()) markChildrenStale(false);
            return;
        }
        setPositionUnder(p);
    }
    Quat rotation() const
    {
        refreshRotation();
        return worldRotation_;
    }
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vec3& degrees) { setRotation(Quat::euler(degrees)); }
    void setPose(const Vec3& position, const Quat& rotation);
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 transformPoint(const Vec3& local) const
    {
        refreshPose();
        const Vec3& s = worldScale_;
        return worldPosition_ + worldRotation_ * Vec3{local.x * s.x, local.y * s.y, local.z * s.z};
    }
    Vec3 inverseTransformPoint(const Vec3& world) const
    {
        refreshPose();
        const Vec3& s = worldScale_;
        const Vec3 l = worldRotation_.conjugate() * (world - worldPosition_);
        auto div = [](double a, double b) { return b != 0 ? a / b : 0.0; };
        return {div(l.x, s.x), div(l.y, s.y), div(l.z, s.z)};
    }
    // Grows whenever this object's own pose is written (physics uses it to
    // notice poses copied onto bodies).
    std::uint64_t poseVersion() const { return poseVersion_; }
    // Grows whenever this object's world pose may have changed: its own pose
    // or an ancestor's was written, or it moved to another parent.
    std::uint64_t worldPoseVersion() const
    {
        refreshPose();
        return worldPoseVersion_;
    }
    // Grows whenever this object's world rotation or scale may have changed:
    // as above, but a position written alone leaves it. Taken with (or just
    // before) a read of the pose, it moves at the next such change after
    // that read, whether or not the pose is read again in between.
    std::uint64_t worldRotationVersion() const { return worldRotationVersion_; }

    // Components, in the order they were added.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <typename T>
    T* getComponent() const
    {
        for (const auto& c : components_)
            if (auto* t = c->template as<T>()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponents() const
    {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = c->template as<T>()) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth-first.
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (const auto& c : children_)
            if (auto* t = c.get().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }

    // Adds a component; outside a scene load, an active object's component is
    // created and enabled at once.
    template <typename T>
    T& addComponent();
    Component& addComponent(std::unique_ptr<Component> component, const ComponentType& type);

private:
    friend class World;
    GameObject(World& world, ObjRef self, std::string name) : world_(&world), self_(self), name_(std::move(name)) {}

    template <typename T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const
    {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = c->template as<T>()) out.push_back(t);
        for (const auto& c : children_) c.get().collectInChildren<T>(out, includeInactive);
    }
    // turned: the rotation or scale was written, not only the position.
    void touchPose(bool turned)
    {
        ++poseVersion_;
        markPoseStale(turned);
    }
    // The world pose is kept until this object or an ancestor moves. A write
    // marks the object and its descendants stale (stopping at any already
    // stale, whose descendants are stale too, since a read freshens its
    // ancestors first); a read recomputes the stale ones from the nearest
    // fresh ancestor down, with the same arithmetic as a walk up the chain.
    // A move that turns nothing leaves world rotations and scales standing,
    // so only the positions below it are worked out again.
    void markPoseStale(bool turned)
    {
        if (turned ? rotationStale_ : poseStale_) return;
        if (!poseStale_) {
            poseStale_ = true;
            ++worldPoseVersion_;
        }
        if (turned) {
            rotationStale_ = true;
            ++worldRotationVersion_;
        }
        if (!children_.empty()) markChildrenStale(turned);
    }
    void markChildrenStale(bool turned);
    // setPosition under a parent, or with the pose to work out first.
    void setPositionUnder(const Vec3& p);
    void refreshPose() const
    {
        if (poseStale_) recomputePose();
    }
    // The world rotation and scale stand while only positions moved.
    void refreshRotation() const
    {
        if (rotationStale_) recomputePose();
    }
    void recomputePose() const;

    // What a move writes and the physics reads lies in the first two cache
    // lines: a crowd of walkers touches little else of its objects.
    World* world_;
    ObjRef self_;
    ObjRef parent_;
    mutable bool poseStale_ = true;      // world position to work out again
    mutable bool rotationStale_ = true;  // world rotation and scale too (only while poseStale_)
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool survivor_ = false;
    bool dying_ = false;
    std::uint64_t worldPoseVersion_ = 0;
    std::uint64_t worldRotationVersion_ = 0;
    std::vector<ObjRef> children_;  // its ends in the first line, with the versions a path reads
    std::uint64_t poseVersion_ = 0;
    Vec3 localPosition_;
    mutable Vec3 worldPosition_;
    Quat localRotation_;
    mutable Quat worldRotation_;
    Vec3 localScale_ = Vec3::one();
    mutable Vec3 worldScale_ = Vec3::one();
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<Component>> components_;
    std::uint64_t order_ = 0;
};

template <typename T>
CompRef<T>::CompRef(T* component)
{
    if (component != nullptr) {
        object_ = static_cast<Component*>(component)->object();
        ptr_ = component;
    }
}

}  // namespace bw
