// Placing the camera rig behind, inside or above the vehicle for each view, and
// switching views.
#include "platform/vehicle/DriveCamera.h"

#include "platform/runtime/World.h"
#include "platform/services/Camera.h"
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace bw {

namespace {
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
// The zero pitch and roll turns of Quat::euler(0, yaw, 0), worked out once.
const Quat kNoPitch = Quat::angleAxis(0, Vec3::right());
const Quat kNoRoll = Quat::angleAxis(0, Vec3::forward());

// Angle from +z toward +x in degrees, from -180 to 180: (1, 0, 0) gives 90, (0, 0, -1) gives 180.
// A zero vector gives 0.
double yawOf(const Vec3& forward)
{
    return std::atan2(forward.x, forward.z) * kRadToDeg;
}

// Brings an angle into [-180, 180). fmod keeps the sign of its input, so a negative remainder is
// lifted by a full turn first: -190 becomes -10, then 350, then 170.
double wrap180(double d)
{
    d = std::fmod(d + 180.0, 360.0);
    if (d < 0) d += 360.0;
    return d - 180.0;
}
}  // namespace

void DriveCamera::bind(Binder<DriveCamera>& b)
{
    // Fields are written raw, so a scene file can put any integer in currentView; nextView and
    // onLateUpdate both cope with that.
    b.field("target", &DriveCamera::target)
        .field("chaseDistance", &DriveCamera::chaseDistance)
        .field("chaseHeight", &DriveCamera::chaseHeight)
        .field("chasePitch", &DriveCamera::chasePitch)
        .field("minFieldOfView", &DriveCamera::minFieldOfView)
        .field("maxFieldOfView", &DriveCamera::maxFieldOfView)
        .field("followSharpness", &DriveCamera::followSharpness)
        .field("currentView", &DriveCamera::currentView)
        .field("chaseViewEnabled", &DriveCamera::chaseViewEnabled)
        .field("driverViewEnabled", &DriveCamera::driverViewEnabled)
        .field("wheelViewEnabled", &DriveCamera::wheelViewEnabled)
        .field("fixedViewEnabled", &DriveCamera::fixedViewEnabled)
        .field("cinematicViewEnabled", &DriveCamera::cinematicViewEnabled)
        .field("topViewEnabled", &DriveCamera::topViewEnabled)
        .field("driverSeat", &DriveCamera::driverSeat)
        .field("wheelCamera", &DriveCamera::wheelCamera)
        .field("cockpitFieldOfView", &DriveCamera::cockpitFieldOfView)
        .field("fixedDistance", &DriveCamera::fixedDistance)
        .field("cinematicSpeed", &DriveCamera::cinematicSpeed)
        .field("topHeight", &DriveCamera::topHeight);
    b.op("NextView", &DriveCamera::nextView).op("SetView", &DriveCamera::setView);
}

bool DriveCamera::viewEnabled(int view) const
{
    switch (view) {
    case ChaseView: return chaseViewEnabled;
    case DriverView: return driverViewEnabled;
    case WheelView: return wheelViewEnabled;
    case FixedView: return fixedViewEnabled;
    case CinematicView: return cinematicViewEnabled;
    case TopView: return topViewEnabled;
    default: return false;
    }
}

void DriveCamera::setViewEnabled(int view, bool enabled)
{
    // Indexed by view number, so the order must match the view constants used in viewEnabled.
    bool* flags[kViewCount] = {&chaseViewEnabled, &driverViewEnabled, &wheelViewEnabled,
                               &fixedViewEnabled, &cinematicViewEnabled, &topViewEnabled};
    if (view < 0 || view >= kViewCount) throw std::out_of_range("camera view " + std::to_string(view) + " is not 0 to 5");
    *flags[view] = enabled;
}

void DriveCamera::nextView()
{
    // Stops short of a full circle: with no other view enabled, the current one stays.
    for (int k = 1; k < kViewCount; ++k) {
        // The second modulo handles a negative currentView: -3 with k = 1 gives -2, then 4.
        const int v = ((currentView + k) % kViewCount + kViewCount) % kViewCount;
        if (viewEnabled(v)) {
            currentView = v;
            return;
        }
    }
}

void DriveCamera::setView(int view)
{
    // Only the range is checked; the enabled flags steer nextView alone, so a disabled view can
    // still be set here.
    if (view < 0 || view >= kViewCount) throw std::out_of_range("camera view " + std::to_string(view) + " is not 0 to 5");
    currentView = view;
}

// Share of the gap to the target left after dt. Being exponential, two half steps leave the same
// as one whole step; sharpness 5 over 0.02 s leaves exp(-0.1), about 0.905. The last result is
// kept and reused while the rate is unchanged.
double DriveCamera::followDecay(double dt)
{
    const double rate = -std::max(followSharpness, 0.0) * dt;
    if (!decayValid_ || !sameBits(rate, decayRate_)) {
        decayValid_ = true;
        decayRate_ = rate;
        decay_ = std::exp(rate);
    }
    return decay_;
}

void DriveCamera::onLateUpdate()
{
    const VehicleController* vc = target.tryGet();
    // Leaves snap_ pending, so the first frame with a target jumps into place instead of gliding
    // there.
    if (vc == nullptr) return;
    const GameObject& bus = vc->gameObject();
    GameObject& rig = gameObject();
    const double dt = world().time().deltaTime();
    const int view = std::clamp(currentView, 0, kViewCount - 1);
    // Must be worked out before the next two lines overwrite what it compares.
    const bool jump = snap_ || view != shownView_;
    snap_ = false;
    shownView_ = view;

    const Vec3 busPos = bus.position();
    const Vec3 fwd = bus.forward();
    const double yaw = yawOf({fwd.x, 0, fwd.z});
    // maxSpeed is in km/h, forwardSpeed in m/s: 10 m/s with a maxSpeed of 72 gives 0.5. The floor
    // of 1 avoids dividing by zero, and reversing counts like driving forward.
    const double speedShare = std::clamp(std::abs(vc->forwardSpeed()) / std::max(vc->maxSpeed / 3.6, 1.0), 0.0, 1.0);

    switch (view) {
    case ChaseView: {
        const double follow = jump ? 1.0 : 1.0 - followDecay(dt);
        // Turns the short way round: from 170 to -170 the difference of -340 wraps to 20.
        // chaseYaw_ itself may grow past 180.
        chaseYaw_ = jump ? yaw : chaseYaw_ + wrap180(yaw - chaseYaw_) * follow;
        // Quat::euler(0, chaseYaw_, 0) and Quat::euler(chasePitch, chaseYaw_, 0), sharing the yaw's turn.
        const Quat& yawTurn = chaseYawTurn_.at(chaseYaw_);
        const Quat heading = yawTurn * kNoPitch * kNoRoll;
        // The offset uses the yaw alone, so chasePitch tilts the view without moving the camera.
        const Vec3 wanted = busPos - heading * Vec3::forward() * chaseDistance + Vec3::up() * chaseHeight;
        chasePos_ = jump ? wanted : chasePos_ + (wanted - chasePos_) * follow;
        rig.setPose(chasePos_, yawTurn * pitchTurn_.at(chasePitch) * kNoRoll);
        fieldOfView_ = minFieldOfView + (maxFieldOfView - minFieldOfView) * speedShare;
        break;
    }
    case DriverView:
        if (const GameObject* eyes = vc->driverEyes.tryGet())
            rig.setPose(eyes->position(), eyes->rotation());
        else
            rig.setPose(bus.transformPoint(driverSeat), bus.rotation());
        fieldOfView_ = cockpitFieldOfView;
        break;
    case WheelView:
        rig.setPose(bus.transformPoint(wheelCamera), bus.rotation());
        fieldOfView_ = cockpitFieldOfView;
        break;
    case FixedView: {
        // The spot stays put until the bus is further than fixedDistance from it. With 40, the new
        // one is 28 ahead, 6 aside and 3 up, about 29 away on level ground, so the bus drives past
        // before the next move.
        if (jump || distance(fixedSpot_, busPos) > fixedDistance)
            fixedSpot_ = busPos + fwd * (fixedDistance * 0.7) + bus.right() * 6.0 + Vec3::up() * 3.0;
        rig.setPose(fixedSpot_, Quat::lookRotation(busPos + Vec3::up() * 1.5 - fixedSpot_));
        fieldOfView_ = minFieldOfView;
        break;
    }
    case CinematicView: {
        orbit_ = jump ? 0 : std::fmod(orbit_ + cinematicSpeed * dt, 360.0);
        // Starts 30 degrees off straight behind the bus; the orbit is added to the bus's yaw, so
        // it turns along with the bus.
        const Vec3 eye = busPos + Quat::euler(0, yaw + 150 + orbit_, 0) * Vec3::forward() * chaseDistance +
                         Vec3::up() * (chaseHeight * 0.5);
        rig.setPose(eye, Quat::lookRotation(busPos + Vec3::up() * 1.5 - eye));
        fieldOfView_ = minFieldOfView;
        break;
    }
    case TopView: {
        const Vec3 eye = busPos + Vec3::up() * topHeight - Vec3{fwd.x, 0, fwd.z}.normalized() * 5.0;
        // The view is nearly straight down, where world up would barely fix the roll; the flat
        // heading as up keeps the bus pointing up the screen.
        rig.setPose(eye, Quat::lookRotation(busPos - eye, Vec3{fwd.x, 0, fwd.z}.normalized()));
        fieldOfView_ = minFieldOfView;
        break;
    }
    default: break;
    }
    // Searched again only while no live camera is held; the rig is posed either way.
    if (!camera_.alive()) camera_ = CompRef<Camera>(rig.getComponentInChildren<Camera>(true));
    if (Camera* c = camera_.tryGet()) c->fieldOfView = fieldOfView_;
}

}  // namespace bw
