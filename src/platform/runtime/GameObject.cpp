// Scene objects: hierarchy, activation, poses and their components.
#include "platform/runtime/GameObject.h"

#include "platform/runtime/World.h"

#include <algorithm>

namespace bw {

// Keeps scene objects in a tree linked by ObjRef handles, which are looked up through the world,
// so a destroyed object is found as null instead of dangling. Local poses are what is stored;
// world poses are a cache that recomputePose fills from the parent's, after a change has marked it
// stale. Changes of name, parent or active flag are passed on to the world.
GameObject::~GameObject() = default;

GameObject* ObjRef::tryGet() const noexcept
{
    const World* w = World::inSlot(world());
    return w != nullptr ? w->tryGet(*this) : nullptr;
}

GameObject& ObjRef::get() const
{
    if (stamp_ == 0) throw MissingReference("reference to an object that was never assigned");
    GameObject* o = tryGet();
    if (o == nullptr) throw MissingReference("reference to an object that has been destroyed");
    return *o;
}

std::string GameObject::path() const
{
    std::string p = name_;
    // Walks upwards, putting each ancestor in front: a hand under an arm under a body gives
    // "body/arm/hand".
    for (GameObject* o = parent_.tryGet(); o != nullptr; o = o->parent_.tryGet()) p = o->name_ + "/" + p;
    return p;
}

void GameObject::setName(std::string name)
{
    name_ = std::move(name);
    world_->touchStructure();
}

void GameObject::setActive(bool active)
{
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->propagateActive(*this);
}

bool GameObject::survivesLoads() const
{
    // Only the root's flag counts; one set on a child has no effect while it has a parent.
    return root().get().survivor_;
}

ObjRef GameObject::root() const
{
    const GameObject* o = this;
    while (GameObject* p = o->parent_.tryGet()) o = p;
    return o->self_;
}

ObjRef GameObject::child(long long index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= children_.size())
        throw IndexOutOfRange("child " + std::to_string(index) + " of '" + path() + "', which has " +
                              std::to_string(children_.size()));
    return children_[static_cast<std::size_t>(index)];
}

ObjRef GameObject::findChild(std::string_view relativePath) const
{
    const GameObject* o = this;
    // An empty path gives this object itself. Empty parts are skipped, so "a//b/" finds the same
    // object as "a/b". Each level takes the first live child of that name and never goes back to
    // try a later namesake.
    while (!relativePath.empty()) {
        auto slash = relativePath.find('/');
        std::string_view part = relativePath.substr(0, slash);
        relativePath = slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (const auto& c : o->children_) {
            GameObject* g = c.tryGet();
            if (g != nullptr && g->name_ == part) {
                next = g;
                break;
            }
        }
        if (next == nullptr) return {};
        o = next;
    }
    return o->self_;
}

void GameObject::setParent(ObjRef parent, bool keepWorldPose)
{
    if (parent == parent_) return;
    // Meeting this object above the new parent would mean a loop, in which root() and path() never
    // end. The check comes before any change, so a throw leaves the tree as it was.
    for (GameObject* p = parent.tryGet(); p != nullptr; p = p->parent_.tryGet())
        if (p == this) throw std::invalid_argument("cannot parent '" + path() + "' under itself or a descendant");
    // Read while the old parent is still in place, since afterwards the same calls would answer
    // from the new one. Without keepWorldPose the local pose stays and the world pose follows the
    // new parent.
    Vec3 pos = position();
    Quat rot = rotation();
    if (GameObject* old = parent_.tryGet()) std::erase(old->children_, self_);
    parent_ = parent;
    if (GameObject* p = parent_.tryGet()) p->children_.push_back(self_);
    world_->touchStructure();
    markPoseStale(true);
    if (keepWorldPose) {
        setPosition(pos);
        setRotation(rot);
    }
    world_->propagateActive(*this);
}

void GameObject::markChildrenStale(bool turned)
{
    for (const ObjRef& c : children_)
        if (GameObject* child = world_->tryGet(c)) child->markPoseStale(turned);
}

void GameObject::recomputePose() const
{
    const GameObject* p = world_->tryGet(parent_);
    if (p == nullptr) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        p->refreshPose();
        const Vec3& ps = p->worldScale_;
        // When only the position is stale, the cached world rotation and scale still hold and are
        // left alone.
        if (rotationStale_) {
            worldScale_ = {localScale_.x * ps.x, localScale_.y * ps.y, localScale_.z * ps.z};
            worldRotation_ = p->worldRotation_ * localRotation_;
        }
        // The parent's scale applies first, then its rotation, then its position: local x 3 under
        // an unturned parent at x 10 with scale 2 lands at 16.
        worldPosition_ = p->worldPosition_ +
                         p->worldRotation_ * Vec3{localPosition_.x * ps.x, localPosition_.y * ps.y, localPosition_.z * ps.z};
    }
    poseStale_ = false;
    rotationStale_ = false;
}

void GameObject::setLocalScale(const Vec3& s)
{
    localScale_ = s;
    touchPose(true);
}

void GameObject::setPositionUnder(const Vec3& pos)
{
    const GameObject* p = world_->tryGet(parent_);
    setLocalPosition(p != nullptr ? p->inverseTransformPoint(pos) : pos);
}

void GameObject::setRotation(const Quat& q)
{
    // This way leaves the stale flags untouched, so it needs a pose that is already fresh.
    if (parent_.isNull() && !poseStale_) {
        // A root's world rotation is its local one: written at once, as
        // setPosition does, so that a turning walker's next move and read
        // find the pose fresh.
        localRotation_ = q.normalized();
        worldRotation_ = localRotation_;
        ++poseVersion_;
        ++worldPoseVersion_;
        ++worldRotationVersion_;
        if (!children_.empty()) markChildrenStale(true);
        return;
    }
    // World rotation is parent times local, so the parent's is undone from the left: under a
    // parent turned 90 degrees about y, a wanted 120 about y is stored as 30.
    const GameObject* p = world_->tryGet(parent_);
    setLocalRotation(p != nullptr ? p->rotation().conjugate() * q : q);
}

void GameObject::setPose(const Vec3& pos, const Quat& rot)
{
    // Each is worked out from the parent alone, so the order does not change
    // them; the rotation first marks what lies below once, for both.
    setRotation(rot);
    setPosition(pos);
}

Component& GameObject::addComponent(std::unique_ptr<Component> component, const ComponentType& type)
{
    // Taken before the move, which empties the pointer.
    Component& ref = *component;
    world_->attachComponent(*this, std::move(component), type);
    return ref;
}

}  // namespace bw
