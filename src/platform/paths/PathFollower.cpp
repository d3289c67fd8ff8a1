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
    // Half-angle formulas give the quaternion straight from cos(yaw) = z / len, with no
    // trigonometric call. For x = 1, z = 0, c is 0 and both halves are about 0.7071, a 90 degree
    // yaw. Rounding may push c just past 1 or -1, so the max keeps the roots real. The direction
    // must not have zero length; face() filters that out.
    const double len = std::sqrt(x * x + z * z);
    const double c = z / len;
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
    // The next update approaches from wherever the object then stands. faced_ can stay, since
    // face() checks it against the current rotation before relying on it.
    phase_ = Phase::Approach;
    distance_ = 0;
    cursor_ = {};
}

void PathFollower::face(const Vec3& direction, double dt)
{
    if (!faceDirection) return;
    // A direction that is nearly vertical has no heading, so the object keeps the rotation it has.
    if (direction.x * direction.x + direction.z * direction.z < 1e-18) return;
    GameObject& o = gameObject();
    // The world rotation follows from the local one and the parent's, so the
    // last turn holds while those stand.
    const bool sameWay = faced_.valid && direction == faced_.direction && rotationOffset == faced_.offset &&
                         (turnSpeed <= 0 || faced_.angle <= turnSpeed * dt);
    if (sameWay && o.worldRotationVersion() == faced_.rotationVersion) return;
    const GameObject* parent = o.parent().tryGet();
    const Quat parentRotation = parent != nullptr ? parent->rotation() : Quat::identity();
    // The version can move on while the rotations come out the same, so the values themselves get
    // a second look before any work is done.
    if (sameWay && o.localRotation() == faced_.localRotation && parent == faced_.parent &&
        parentRotation == faced_.parentRotation)
        return;
    // Cleared first, so a turn that gets only part of the way leaves no record and the next frame
    // carries on turning.
    faced_.valid = false;
    Quat target = yawToward(direction.x, direction.z);
    // Multiplied on the right, so the offset acts in the model's own frame before the yaw.
    if (!(rotationOffset == Vec3{})) target = target * Quat::euler(rotationOffset);
    const Quat now = o.rotation();
    if (now == target) return;
    const double angle = angleBetween(now, target);
    if (turnSpeed <= 0 || angle <= turnSpeed * dt) {
        o.setRotation(target);
        // Read back rather than assumed, because going through the parent's rotation can round;
        // faced_.angle keeps what is left over.
        const Quat turned = o.rotation();
        faced_ = {direction, rotationOffset, o.localRotation(), parent, parentRotation, o.worldRotationVersion(),
                  turned == target ? 0.0 : angleBetween(turned, target), true};
        return;
    }
    // Turn part of the way: normalised blend along the shorter arc.
    const double t = turnSpeed * dt / angle;
    Quat to = target;
    // q and -q are the same rotation; a negative dot product means the blend would take the long
    // way round.
    if (now.x * to.x + now.y * to.y + now.z * to.z + now.w * to.w < 0) to = {-to.x, -to.y, -to.z, -to.w};
    o.setRotation(Quat{now.x + (to.x - now.x) * t, now.y + (to.y - now.y) * t, now.z + (to.z - now.z) * t,
                       now.w + (to.w - now.w) * t}
                      .normalized());
}

void PathFollower::onUpdate()
{
    if (!(path == current_)) {
        current_ = path;
        restart();
    }
    const WaypointPath* p = path.tryGet();
    if (p == nullptr || phase_ == Phase::Done) return;
    const double dt = world().time().deltaTime();
    double step = std::max(speed, 0.0) * dt;
    GameObject& o = gameObject();

    const PathCurve& curve = p->curve();
    if (curve.samples.empty()) return;
    if (phase_ == Phase::Approach) {
        const Vec3 start = curve.pointAt(0);
        const Vec3 to = start - o.position();
        const double gap = to.length();
        if (!approachStart || gap <= step) {
            o.setPosition(start);
            // What the approach did not use is walked along the path in the same frame: a step of
            // 0.5 with a gap of 0.2 leaves 0.3. A jump costs nothing.
            step = approachStart ? step - gap : step;
            phase_ = Phase::Along;
        } else {
            o.setPosition(o.position() + to * (step / gap));
            face(to, dt);
            return;
        }
    }

    const double len = curve.length();
    distance_ += step;
    if (distance_ >= len) {
        if (loop && len > 0) {
            // The overshoot is kept: 10.3 on a path of length 10 goes on from 0.3.
            distance_ = std::fmod(distance_, len);
        } else {
            distance_ = len;
            // The placing below still runs this once, so the object ends exactly at the end; later
            // updates return early.
            phase_ = Phase::Done;
        }
    }
    Vec3 point, direction;
    curve.placeAt(distance_, point, direction, cursor_);
    o.setPosition(point);
    face(direction, dt);
}

void registerPathTypes()
{
    static const bool done = [] {
        TypeRegistry::get().add<WaypointPath>("WaypointPath");
        TypeRegistry::get().add<PathFollower>("PathFollower");
        return true;
    }();
    (void)done;
}

}  // namespace bw
