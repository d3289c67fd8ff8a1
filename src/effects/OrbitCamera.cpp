// The orbiting garage cameras: drag to turn, otherwise a slow turn of their own.
#include "effects/OrbitCamera.h"

#include "platform/physics/Rigidbody.h"
#include "platform/runtime/FailureEndsStep.h"
#include "platform/runtime/SessionReset.h"
#include "platform/runtime/World.h"
#include "platform/ui/CanvasScaler.h"

#include <cmath>
#include <stdexcept>

namespace bw {

bool RG_RotateAround1::isDrag = false;
bool RG_RotateAround::isDrag = false;

namespace {
// The comma expression registers the reset during static initialization and then yields true,
// merely to give the constant a value. Static flags outlive a world, so a drag cut off by the end
// of a session would otherwise still count as running in the next.
const bool resetWithEachSession = (SessionReset::add("orbit cameras' drag flags",
                                                     [] {
                                                         RG_RotateAround1::isDrag = false;
                                                         RG_RotateAround::isDrag = false;
                                                     }),
                                   true);
}  // namespace

// ---- shared ----------------------------------------------------------------

template <typename T>
void OrbitCameraBase::bindOrbit(Binder<T>& b)
{
    b.field("target", &OrbitCameraBase::target)
        .field("distance", &OrbitCameraBase::distance)
        .field("height", &OrbitCameraBase::height)
        .field("xSpeed", &OrbitCameraBase::xSpeed)
        .field("ySpeed", &OrbitCameraBase::ySpeed)
        .field("yMinLimit", &OrbitCameraBase::yMinLimit)
        .field("yMaxLimit", &OrbitCameraBase::yMaxLimit)
        .field("rotationSpeed", &OrbitCameraBase::rotationSpeed)
        .field("initialX", &OrbitCameraBase::initialX)
        .field("initialY", &OrbitCameraBase::initialY)
        .field("initialZ", &OrbitCameraBase::initialZ)
        .field("x", &OrbitCameraBase::x)
        .field("y", &OrbitCameraBase::y)
        .field("counter", &OrbitCameraBase::counter)
        .field("mouseDownPosition", &OrbitCameraBase::mouseDownPosition)
        .field("mouseUpPosition", &OrbitCameraBase::mouseUpPosition)
        .field("xMouseMoved", &OrbitCameraBase::xMouseMoved)
        .field("yMouseMoved", &OrbitCameraBase::yMouseMoved);
    // The flag is bound through T because each camera class has its own static; the other fields
    // belong to the shared base.
    b.staticField("isDrag", &T::isDrag);
    b.op("StartCounting", &OrbitCameraBase::StartCounting);
}

void OrbitCameraBase::dropDragOnSecondFinger()
{
    const Input* in = pointerInput();
    // A missing Input is tolerated here since this runs on every update, unlike in the pointer
    // handlers, which throw through requireInput.
    if (in != nullptr && in->mobile() && in->touchCount() >= 2) dragFlag() = false;
}

void OrbitCameraBase::onUpdate()
{
    dropDragOnSecondFinger();
}

void OrbitCameraBase::onPointerDown(const PointerEvent&)
{
    dropDragOnSecondFinger();
    mouseDownPosition = requireInput().pointerPosition();
}

void OrbitCameraBase::onDrag(const PointerEvent&)
{
    dropDragOnSecondFinger();
    // A countdown left from the previous release would end this new drag after a moment, so it is
    // cancelled and its counter cleared first.
    cancelInvoke("StartCounting");
    counter = 0;
    // Assigned rather than only set to true: a drag that does not qualify also clears the flag.
    dragFlag() = dragTurns();
}

void OrbitCameraBase::onPointerUp(const PointerEvent&)
{
    dropDragOnSecondFinger();
    mouseUpPosition = requireInput().pointerPosition();
    xMouseMoved = std::abs(mouseUpPosition.x - mouseDownPosition.x);
    yMouseMoved = std::abs(mouseUpPosition.y - mouseDownPosition.y);
    // Both axes must reach 5 pixels for the delayed ending. A drag of 80 pixels sideways and 3
    // upward therefore stops turning the camera at once.
    if (xMouseMoved < 5 || yMouseMoved < 5)
        dragFlag() = false;
    else
        invokeRepeating("StartCounting", 0.02, 0.02);
}

void OrbitCameraBase::StartCounting()
{
    // Each call adds a whole frame's time, so at 60 frames a second the first call adds about
    // 0.017 and already passes the 0.01 limit.
    counter += time().deltaTime();
    if (counter > 0.01) dragFlag() = false;
}

Input* OrbitCameraBase::pointerInput() const
{
    return world().system<Input>();
}

Input& OrbitCameraBase::requireInput() const
{
    Input* in = pointerInput();
    if (in == nullptr) throw std::logic_error("no Input in this world");
    return *in;
}

Vec3 OrbitCameraBase::dragMovement(double touchFactor, double mouseFactor) const
{
    const Input& in = requireInput();
    // Touch movement is in pixels and mouse movement in axis units, hence a factor for each. With
    // the default xSpeed of 250, a 10 pixel swipe at 0.008 turns the camera by 10 * 0.008 * 250 =
    // 20 degrees.
    if (in.mobile()) return in.touch(0).deltaPosition * touchFactor;
    return Vec3{in.mouseAxisX(), in.mouseAxisY(), 0} * mouseFactor;
}

void OrbitCameraBase::placeOnOrbit(double pitch, double roll, const Vec3& offset)
{
    // The yaw comes from the field x, so callers update x before calling. The same rotation turns
    // both the offset and the camera, which keeps an offset of {0, 0, -distance} looking straight
    // at the target from any angle.
    const Quat rotation = Quat::euler(pitch, x, roll);
    gameObject().setPose(rotation * offset + target->position(), rotation);
}

void OrbitCameraBase::freezeRigidbody()
{
    // The body is optional. Where there is one, physics must not turn it away from the rotation
    // set by the orbit.
    if (auto* body = gameObject().getComponent<Rigidbody>()) body->freezeRotation = true;
}

// ---- RG_RotateAround1 --------------------------------------------------------

void RG_RotateAround1::bind(Binder<RG_RotateAround1>& b)
{
    bindOrbit(b);
    b.field("dragArea", &RG_RotateAround1::dragArea);
}

void RG_RotateAround1::onStart()
{
    isDrag = false;
    // The names cross over: x holds the yaw, a turn about the Y axis, and y the pitch about the X
    // axis. The starting pitch shapes only this first pose, as onLateUpdate uses a fixed 12.
    x = initialY;
    y = initialX;
    freezeRigidbody();
    placeOnOrbit(y, initialZ, {0, height, -distance});
}

bool RG_RotateAround1::dragTurns()
{
    const Input& in = requireInput();
    const RectTransform& area = *dragArea;
    const CanvasSpace space = canvasSpaceOf(area.gameObject(), in.screenWidth(), in.screenHeight());
    // The press position is tested, not the current one, so a drag begun inside the area goes on
    // turning the camera after the pointer leaves it.
    return area.contains(mouseDownPosition.x, mouseDownPosition.y, space);
}

void RG_RotateAround1::onLateUpdate()
{
    if (!target.alive()) return;
    failureEndsStepSilently([&] {
        if (isDrag)
            x += dragMovement(0.008, 0.02).x * xSpeed;
        else
            x += rotationSpeed * time().deltaTime() * xSpeed * 0.02;
        placeOnOrbit(12, initialZ, {0, height, -distance});
    });
}

// ---- RG_RotateAround ---------------------------------------------------------

void RG_RotateAround::bind(Binder<RG_RotateAround>& b)
{
    bindOrbit(b);
}

void RG_RotateAround::onStart()
{
    isDrag = false;
    const Vec3 angles = gameObject().eulerAngles();
    x = angles.y;
    // Angles come back in [0, 360); a camera tilted 10 degrees up has a pitch of -10, not 350.
    y = angles.x > 180 ? angles.x - 360 : angles.x;
    freezeRigidbody();
    placeOnOrbit(y, 0, {0, 0, -distance});
}

void RG_RotateAround::clampPitch()
{
    // Takes off one full turn before the limits apply: -370 becomes -10, which the default limits
    // of -20 and 80 let through.
    if (y < -360) y += 360;
    if (y > 360) y -= 360;
    // Not std::clamp: limits set the wrong way round end on yMaxLimit instead of undefined behaviour.
    if (y < yMinLimit) y = yMinLimit;
    if (y > yMaxLimit) y = yMaxLimit;
}

void RG_RotateAround::onLateUpdate()
{
    if (!target.alive()) return;
    failureEndsStepSilently([&] {
        if (isDrag) {
            const Vec3 moved = dragMovement(0.008, 0.02);
            x += moved.x * xSpeed;
            // Subtracted, so positive vertical movement lowers the pitch.
            y -= moved.y * ySpeed;
        } else {
            // Scaling by the frame time keeps the speed independent of the frame rate: a
            // rotationSpeed of 10 with xSpeed 250 gives 10 * 250 * 0.02 = 50 degrees a second.
            x += rotationSpeed * time().deltaTime() * xSpeed * 0.02;
        }
        // Limits apply before the pose is set, so no frame of this update shows a pitch beyond
        // them.
        clampPitch();
        placeOnOrbit(y, 0, {0, 0, -distance});
    });
}

}  // namespace bw
