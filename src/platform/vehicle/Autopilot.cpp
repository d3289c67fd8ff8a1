// Steering and driving the bus toward the route's next point, through the
// player's controls.
#include "platform/vehicle/Autopilot.h"

#include "platform/runtime/World.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRegistry.h"

#include <algorithm>
#include <cmath>

namespace bw {

namespace {
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
// A bus further than this from where it stood a step ago has been placed anew.
constexpr double kJump = 5.0;

Vec3 flat(Vec3 v)
{
    v.y = 0;
    return v;
}
}  // namespace

void Autopilot::bind(Binder<Autopilot>& b)
{
    b.field("cruiseSpeed", &Autopilot::cruiseSpeed)
        .field("lateralAcceleration", &Autopilot::lateralAcceleration)
        .field("braking", &Autopilot::braking)
        .field("lookaheadMin", &Autopilot::lookaheadMin)
        .field("lookaheadTime", &Autopilot::lookaheadTime);
    b.op("Disengage", &Autopilot::disengage);
}

void Autopilot::engage(WaypointPath& route)
{
    route_ = CompRef<WaypointPath>(&route);
    routeCursor_ = goalCursor_ = {};
    engaged_ = true;
    arrived_ = false;
    placed_ = false;
    maxOffRoute_ = 0;
}

VehicleController* Autopilot::vehicle()
{
    // Looked up once found: components stay as long as their object.
    if (vehicle_ == nullptr) vehicle_ = gameObject().getComponent<VehicleController>();
    return vehicle_;
}

void Autopilot::disengage()
{
    engaged_ = false;
    if (VehicleController* vc = vehicle()) vc->clearAutopilotInput();
}

void Autopilot::onDisable()
{
    disengage();
}

void Autopilot::relocate(const PathCurve& path, VehicleController& vc)
{
    // The nearest route sample ahead of the bus that runs the bus's way.
    const GameObject& bus = vc.gameObject();
    const Vec3 pos = bus.position();
    const Vec3 fwd = flat(bus.forward()).normalized();
    const auto& samples = path.samples;
    const auto& dist = path.distances;
    double best = 1e300;
    double at = -1;
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        const Vec3 to = flat(samples[i] - pos);
        if (to.dot(fwd) < 0 || flat(samples[i + 1] - samples[i]).dot(fwd) <= 0) continue;
        const double d = to.length();
        if (d < best) {
            best = d;
            at = dist[i];
        }
    }
    progress_ = at >= 0 ? at : path.closestDistance(pos);
    arrived_ = false;
    lastPosition_ = pos;
    teleports_ = vc.rigidbody().teleports();
    placed_ = true;
}

void Autopilot::onFixedUpdate()
{
    VehicleController* vc = vehicle();
    const WaypointPath* route = route_.tryGet();
    if (vc == nullptr) return;
    // Taken once: each look at the route checks its waypoints for moves.
    const PathCurve* path = engaged_ && route != nullptr ? &route->curve() : nullptr;
    if (path == nullptr || path->length() <= 0) {
        vc->clearAutopilotInput();
        return;
    }
    const GameObject& bus = gameObject();
    const Vec3 pos = bus.position();
    if (!placed_ || vc->rigidbody().teleports() != teleports_ || distance(pos, lastPosition_) > kJump) {
        relocate(*path, *vc);
    } else {
        // Only forward along the route, and never far: a step covers a metre at most.
        progress_ = std::max(progress_, path->closestDistance(pos, progress_ - 2, progress_ + 6));
        lastPosition_ = pos;
    }
    const double length = path->length();
    // The two places on the route, each through a cursor that keeps its segment while it stays on it.
    Vec3 onRoute, goal, unused;
    path->placeAt(progress_, onRoute, unused, routeCursor_);
    offRoute_ = flat(pos - onRoute).length();
    maxOffRoute_ = std::max(maxOffRoute_, offRoute_);

    const double v = vc->forwardSpeed();
    const double remaining = length - progress_;
    if (remaining < 1.0) arrived_ = true;

    // Steering: pure pursuit from the rear axle.
    const double lookahead = std::max(lookaheadMin, lookaheadTime * std::max(v, 0.0));
    const Vec3 rear = bus.transformPoint({0, 0, vc->rearAxleZ()});
    path->placeAt(progress_ + lookahead, goal, unused, goalCursor_);
    if (progress_ + lookahead > length) {
        // Past the end: aim along the last stretch.
        goal = path->pointAt(length) + path->directionAt(length) * (progress_ + lookahead - length);
    }
    const Vec3 local = bus.rotation().conjugate() * (goal - rear);
    const double reach = std::max(std::hypot(local.x, local.z), 1e-3);
    const double alpha = std::atan2(local.x, local.z);
    const double wheelbase = std::max(vc->frontAxleZ() - vc->rearAxleZ(), 0.5);
    const double wheelAngle = std::atan(2.0 * wheelbase * std::sin(alpha) / reach) * kRadToDeg;
    DriveInput in;
    in.steer = std::clamp(wheelAngle / std::max(vc->steerLimitAt(v), 1.0), -1.0, 1.0);

    // Speed: the lowest the road ahead allows.
    double target = std::min(cruiseSpeed, vc->maxSpeed) / 3.6;
    const double preview = v * v / (2 * braking) + 15;
    const auto& dist = path->distances;
    const auto at = std::upper_bound(dist.begin(), dist.end(), progress_);
    for (std::size_t i = static_cast<std::size_t>(at - dist.begin()); i < dist.size(); ++i) {
        const double d = dist[i] - progress_;
        if (d > preview) break;
        const double k = path->curvature[i];
        if (k < 1e-4) continue;
        // Fast enough to brake down to what the bend allows by the time it comes.
        target = std::min(target, std::sqrt(lateralAcceleration / k + 2 * braking * d));
    }
    target = std::min(target, std::sqrt(2 * braking * std::max(remaining - 1.0, 0.0)));

    if (arrived_) {
        in.brake = v > 0.3 ? 1.0 : 0.0;
        in.handbrake = v <= 0.3;
    } else {
        const double error = target - v;
        if (error > -0.3) {
            // A little throttle holds the cruise against rolling resistance.
            in.throttle = std::clamp(0.15 + error, 0.0, 1.0);
        } else {
            in.brake = std::clamp((-error - 0.3) * 0.4, 0.0, 1.0);
        }
    }
    vc->setAutopilotInput(in);
}

// ---- the level's route --------------------------------------------------------

void AutopilotRoute::bind(Binder<AutopilotRoute>& b)
{
    b.field("path", &AutopilotRoute::path).field("vehicle", &AutopilotRoute::vehicle);
}

AutopilotRoute* AutopilotRoute::current(World& world)
{
    return world.findObjectOfType<AutopilotRoute>();
}

VehicleController* AutopilotRoute::driver() const
{
    if (VehicleController* v = vehicle.tryGet()) return v;
    if (VehicleRegistry* reg = VehicleRegistry::find(world())) return reg->activeVehicle();
    return world().findObjectOfType<VehicleController>();
}

Autopilot* engageRoute(World& world, std::string* error)
{
    auto fail = [&](const char* why) -> Autopilot* {
        if (error != nullptr) *error = why;
        return nullptr;
    };
    AutopilotRoute* route = AutopilotRoute::current(world);
    if (route == nullptr) return fail("the scene has no active AutopilotRoute");
    WaypointPath* path = route->path.tryGet();
    if (path == nullptr) return fail("the AutopilotRoute names no path");
    VehicleController* vc = route->driver();
    if (vc == nullptr) return fail("no active vehicle to drive the route");
    GameObject& bus = vc->gameObject();
    Autopilot* pilot = bus.getComponent<Autopilot>();
    if (pilot == nullptr) pilot = &bus.addComponent<Autopilot>();
    pilot->engage(*path);
    return pilot;
}

DriveResult driveUntil(World& world, const std::function<bool()>& condition, double timeout, double frameDt)
{
    DriveResult result;
    Autopilot* pilot = engageRoute(world, &result.message);
    if (pilot == nullptr) return result;
    CompRef<Autopilot> ref(pilot);
    const long long frames = static_cast<long long>(std::ceil(timeout / frameDt - 1e-9));
    for (long long i = 0;; ++i) {
        if (condition()) {
            result.ok = true;
            break;
        }
        if (i >= frames) break;
        world.step(frameDt);
        result.seconds += frameDt;
    }
    if (Autopilot* p = ref.tryGet()) {
        if (!result.ok) {
            const Vec3 at = p->gameObject().position();
            const double length = p->route() != nullptr ? p->route()->length() : 0;
            result.message = fmt::format("not met after {:g} s; the bus is at ({:.1f}, {:.1f}, {:.1f}), {:.0f} of {:.0f} m along the route",
                                         timeout, at.x, at.y, at.z, p->progress(), length);
        }
        p->disengage();
    } else if (!result.ok) {
        result.message = fmt::format("not met after {:g} s; the bus is gone", timeout);
    }
    return result;
}

}  // namespace bw
