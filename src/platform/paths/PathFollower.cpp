// Moving and turning the object along its path each frame, and what happens at
// the path's end.
#include "platform/paths/PathFollower.h"

#include "platform/runtime/World.h"

#include <algorithm>
#include <cmath>

namespace bw {

namespace {
// The rotation about +y that turns +z toward a direction in the ground plane.
Quat yawToward(double x, double z)
{
    // Half-angle formulas give the quaternion without trigonometry: c is the cosine of the yaw.
    // For x = 1, z = 0, c is 0 and both halves are sqrt(0.5), a quarter turn toward +x. The length
    // must not be zero; face() drops such directions before turn() gets here.
    const double len = std::sqrt(x * x + z * z);
    const double c = z / len;
    // Rounding can put c a hair outside -1..1, so max keeps a negative number out of the roots.
    const double halfCos = std::sqrt(std::max(0.0, (1 + c) * 0.5));
    const double halfSin = std::sqrt(std::max(0.0, (1 - c) * 0.5));
    return {0, x < 0 ? -halfSin : halfSin, 0, halfCos};
}
}  // namespace

void PathFollower::bind(Binder<PathFollower>& b)
{
    b.field("path", &PathFollower::path)
        .field("speed", &PathFollower::speed)
        .field("faceDirection", &PathFollower::faceDirection)
        .field("turnSpeed", &PathFollower::turnSpeed)
        .field("rotationOffset", &PathFollower::rotationOffset)
        .field("loop", &PathFollower::loop)
        .field("approachStart", &PathFollower::approachStart);
    b.op("Restart", &PathFollower::restart);
}

void PathFollower::restart()
{
    // The path in w.current is left alone, so advance() does not take this for a new path. Going
    // back to Approach also sets a walk moving again that was Done.
    Walk& w = walk();
    w.phase = Phase::Approach;
    w.distance = 0;
    w.cursor = {};
}

void PathFollower::onEnable()
{
    if (walkers_ == nullptr) walkers_ = &PathWalkers::in(world());
    walkers_->join(*this);
}

void PathFollower::onStart()
{
    // join() copies started() on enabling, so a follower enabled before its start needs the flag
    // raised here; until then scriptsUpdated() passes over it.
    if (slot_ != kNoSlot) walkers_->walkers_[slot_].started = true;
}

void PathFollower::onDisable()
{
    if (walkers_ != nullptr) walkers_->leave(*this);
}

[[gnu::always_inline]] inline void PathFollower::face(Walk& w, GameObject& o, const Vec3& direction, double dt)
{
    if (!faceDirection) return;
    // The limit is on the squared length: a direction whose ground-plane part is shorter than 1e-9
    // has no heading, so the object keeps its rotation on a vertical stretch.
    if (direction.x * direction.x + direction.z * direction.z < 1e-18) return;
    // The world rotation follows from the local one and the parent's, so the
    // last turn holds while those stand.
    const Facing& faced = w.faced;
    // The leftover angle must also fit this frame's allowance, or turn() would take its part-way
    // branch and write a different rotation.
    if (faced.valid && o.worldRotationVersion() == faced.rotationVersion && direction == faced.direction &&
        rotationOffset == faced.offset && (turnSpeed <= 0 || faced.angle <= turnSpeed * dt))
        return;
    turn(w, o, direction, dt);
}

[[gnu::noinline]] void PathFollower::turn(Walk& w, GameObject& o, const Vec3& direction, double dt)
{
    Facing& faced = w.faced;
    const bool sameWay = faced.valid && direction == faced.direction && rotationOffset == faced.offset &&
                         (turnSpeed <= 0 || faced.angle <= turnSpeed * dt);
    const GameObject* parent = o.parent().tryGet();
    const Quat parentRotation = parent != nullptr ? parent->rotation() : Quat::identity();
    if (sameWay && o.localRotation() == turned_.localRotation && parent == turned_.parent &&
        parentRotation == turned_.parentRotation)
        return;
    // Stays false after a part-way turn, so the next frame comes back here instead of being
    // skipped by face().
    faced.valid = false;
    if (!aim_.valid || !sameBits(direction, aim_.direction) || !sameBits(rotationOffset, aim_.offset)) {
        aim_.target = yawToward(direction.x, direction.z);
        if (!(rotationOffset == Vec3{})) aim_.target = aim_.target * Quat::euler(rotationOffset);
        aim_ = {direction, rotationOffset, aim_.target, true};
    }
    const Quat target = aim_.target;
    const Quat now = o.rotation();
    if (now == target) return;
    const double angle = angleBetween(now, target);
    // At 360 degrees per second and a frame of 1/60 s the allowance is 6 degrees: an angle of 5
    // lands on the target at once, one of 90 goes on to the blend below with t = 6 / 90.
    if (turnSpeed <= 0 || angle <= turnSpeed * dt) {
        o.setRotation(target);
        // Read back because the object may report a rotation slightly off the target; that
        // remainder goes into faced.angle for the next frame's test.
        const Quat turned = o.rotation();
        faced.direction = direction;
        faced.offset = rotationOffset;
        faced.rotationVersion = o.worldRotationVersion();
        faced.angle = turned == target ? 0.0 : angleBetween(turned, target);
        faced.valid = true;
        turned_ = {parent, o.localRotation(), parentRotation};
        return;
    }
    // Turn part of the way: normalised blend along the shorter arc.
    const double t = turnSpeed * dt / angle;
    Quat to = target;
    // q and -q are the same rotation, but blending between quaternions with a negative dot product
    // would go the long way round.
    if (now.x * to.x + now.y * to.y + now.z * to.z + now.w * to.w < 0) to = {-to.x, -to.y, -to.z, -to.w};
    o.setRotation(Quat{now.x + (to.x - now.x) * t, now.y + (to.y - now.y) * t, now.z + (to.z - now.z) * t,
                       now.w + (to.w - now.w) * t}
                      .normalized());
}

[[gnu::noinline]] bool PathFollower::approach(Walk& w, GameObject& o, const PathCurve& curve, double& step, double dt)
{
    const Vec3 start = curve.pointAt(0);
    const Vec3 to = start - o.position();
    const double gap = to.length();
    // With a step of 0.15 m and a gap of 0.1 m the object lands on the start, and the 0.05 m left
    // is walked along the curve in the same frame. A jump costs no distance, so it leaves the step
    // whole.
    if (!approachStart || gap <= step) {
        o.setPosition(start);
        step = approachStart ? step - gap : step;
        w.phase = Phase::Along;
        return false;
    }
    // The gap is greater than the step here, and the step is not negative, so the division is by
    // more than zero.
    o.setPosition(o.position() + to * (step / gap));
    face(w, o, to, dt);
    return true;
}

inline void PathFollower::advance(Walk& w, GameObject& o, double dt)
{
    // Checked before the Done test, so a finished walk given another path sets off again, and
    // before the null test, so taking a path away and giving it back starts it over.
    if (!(path == w.current)) {
        w.current = path;
        w.phase = Phase::Approach;
        w.distance = 0;
        w.cursor = {};
    }
    if (w.phase == Phase::Done || path.isNull()) return;
    // path.tryGet(), in line: its object in its world.
    const World* pathWorld = World::inSlot(path.object().world());
    // When the path's object is gone the follower stands still and keeps its walk.
    if (pathWorld == nullptr || pathWorld->tryGet(path.object()) == nullptr) return;
    const WaypointPath* p = path.pointer();
    // A negative speed counts as 0: a walk does not go backwards.
    double step = std::max(speed, 0.0) * dt;

    const PathCurve& curve = p->curve();
    if (curve.samples.empty()) return;
    if (w.phase == Phase::Approach && approach(w, o, curve, step, dt)) return;

    // The cursor keeps the length of the curve it stands on.
    const bool onCurve = w.cursor.curve == &curve && w.cursor.revision == curve.revision;
    const double len = onCurve ? w.cursor.length : curve.length();
    w.distance += step;
    if (w.distance >= len) {
        if (loop && len > 0) {
            // On a curve 10 m long, 10.1 m becomes 0.1 m, so the overshoot is kept. If the curve
            // is not closed this carries the object from the end straight to the start. A length
            // of 0 goes to the other branch, as fmod by 0 gives no number.
            w.distance = std::fmod(w.distance, len);
        } else {
            w.distance = len;
            w.phase = Phase::Done;
        }
    }
    Vec3 point, direction;
    // Also runs in the frame that ends the walk, which puts the object exactly on the end. On a
    // closed curve the full length wraps to 0: the same place, facing along the first segment.
    curve.placeAt(w.distance, point, direction, w.cursor);
    o.setPosition(point);
    face(w, o, direction, dt);
}

// ---- PathWalkers --------------------------------------------------------------

PathWalkers& PathWalkers::in(World& world)
{
    if (auto* w = world.system<PathWalkers>()) return *w;
    return world.addSystem<PathWalkers>(world);
}

void PathWalkers::join(PathFollower& f)
{
    if (f.slot_ != PathFollower::kNoSlot) return;
    const std::uint64_t order = f.order();
    // Searching by creation order puts a follower that is enabled again back in its old place
    // among the others, not at the end.
    auto at = std::upper_bound(walkers_.begin(), walkers_.end(), order,
                               [](std::uint64_t o, const Walker& w) { return o < w.order; });
    at = walkers_.insert(at, Walker{&f, &f.gameObject(), order, f.started(), f.own_});
    // Everything from the insertion point on has moved up by one, and walk() finds its data by
    // slot_, so those slots are rewritten: inserting at 2 renumbers 2 and up.
    for (auto i = at; i != walkers_.end(); ++i) i->follower->slot_ = static_cast<std::uint32_t>(i - walkers_.begin());
}

void PathWalkers::leave(PathFollower& f)
{
    if (f.slot_ == PathFollower::kNoSlot) return;
    const auto at = walkers_.begin() + f.slot_;
    // The walk must be copied out before the erase below destroys it. With slot_ cleared, walk()
    // reads own_, and a later join() carries on from there.
    f.own_ = at->walk;
    f.slot_ = PathFollower::kNoSlot;
    for (auto i = walkers_.erase(at); i != walkers_.end(); ++i)
        i->follower->slot_ = static_cast<std::uint32_t>(i - walkers_.begin());
}

void PathWalkers::scriptsUpdated(double dt)
{
    // Nothing here calls a script, so the list stands still during the pass.
    // What a walk reads lies outside the list (its follower, its object, its
    // path): fetched a few walkers ahead, so that memory keeps up.
    constexpr std::size_t kAhead = 8;
    const std::size_t n = walkers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            const Walker& next = walkers_[i + kAhead];
            __builtin_prefetch(reinterpret_cast<const char*>(next.follower) + 64);
            __builtin_prefetch(next.object);
            __builtin_prefetch(reinterpret_cast<const char*>(next.object) + 64);
            __builtin_prefetch(reinterpret_cast<const char*>(next.object) + 127);  // the end of its world position
        }
        // Half as far ahead as the followers: this one was asked for four walkers ago, so reading
        // its path should no longer wait on memory.
        if (i + kAhead / 2 < n) {
            // The path, and its object, whose pose says whether the curve stands.
            const CompRef<WaypointPath>& path = walkers_[i + kAhead / 2].follower->path;
            const World* pathWorld = path.isNull() ? nullptr : World::inSlot(path.object().world());
            const GameObject* pathObject = pathWorld != nullptr ? pathWorld->tryGet(path.object()) : nullptr;
            if (pathObject != nullptr) {
                const char* p = reinterpret_cast<const char*>(path.pointer());
                __builtin_prefetch(pathObject);
                __builtin_prefetch(p);
                __builtin_prefetch(p + 64);
                __builtin_prefetch(p + 128);
                __builtin_prefetch(p + 192);
            }
        }
        Walker& w = walkers_[i];
        if (!w.started) continue;
        PathFollower& f = *w.follower;
        world_.guard(f, "onUpdate", [&] { f.advance(w.walk, *w.object, dt); });
    }
}

void registerPathTypes()
{
    // The initialiser of a local static runs once, so later calls register nothing more.
    static const bool done = [] {
        TypeRegistry::get().add<WaypointPath>("WaypointPath");
        TypeRegistry::get().add<PathFollower>("PathFollower");
        return true;
    }();
    (void)done;
}

}  // namespace bw
