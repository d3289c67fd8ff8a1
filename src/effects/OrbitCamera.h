#pragma once
// Cameras that circle a target and are turned by dragging the pointer.
//
//   RG_RotateAround1  the garage camera: a fixed 12 degree pitch, turned
//                     sideways by drags that start inside `dragArea`, and
//                     slowly turning by itself (rotationSpeed) otherwise.
//   RG_RotateAround   turned by drags anywhere; vertical drags also change
//                     the pitch, kept within [yMinLimit, yMaxLimit].
//
// A drag turns the camera from the first movement until shortly after the
// release (at once when the pointer moved less than 5 pixels on either axis),
// or until a second finger touches. Each class keeps one `isDrag` flag for
// all its cameras.
#include "platform/input/Input.h"
#include "platform/runtime/Script.h"
#include "platform/ui/RectTransform.h"

namespace bw {

// What both cameras share: the orbit's fields, the pointer handling and the
// end of a drag.
class OrbitCameraBase : public Script, public PointerHandler {
public:
    ObjRef target;  // the object circled; without it the camera stays where it is
    double distance = 10;  // orbit radius
    double height = 5;     // above the orbit plane, before rotation (RG_RotateAround1 only)
    double xSpeed = 250;   // horizontal turning factor
    double ySpeed = 120;   // vertical factor (RG_RotateAround only)
    double yMinLimit = -20, yMaxLimit = 80;  // pitch limits in degrees (RG_RotateAround only)
    double rotationSpeed = 0;                // turning by itself while not dragged
    double initialX = 0, initialY = 0, initialZ = 0;  // starting pitch and yaw, fixed roll (RG_RotateAround1)
    double x = 0;  // current yaw, degrees
    double y = 0;  // current pitch, degrees
    double counter = 0;  // seconds since the release, for ending a drag
    Vec3 mouseDownPosition, mouseUpPosition;  // screen pixels, z = 0
    double xMouseMoved = 0, yMouseMoved = 0;  // pixels between press and release, per axis

    void onUpdate() override;
    void onPointerDown(const PointerEvent& event) override;
    void onDrag(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    // Repeats every 0.02 s after a long enough release, until the next drag.
    void StartCounting();

protected:
    // The class-wide drag flag.
    virtual bool& dragFlag() = 0;
    // Whether a drag of the press at mouseDownPosition turns this camera.
    virtual bool dragTurns() = 0;
    // The camera's Input, or null when the world has none.
    Input* pointerInput() const;
    // The same; throws std::logic_error when there is none.
    Input& requireInput() const;
    // The pointer's movement since the last frame while dragging: the first
    // finger's in pixels times touchFactor on a touch screen, else the mouse
    // axes times mouseFactor.
    Vec3 dragMovement(double touchFactor, double mouseFactor) const;
    void placeOnOrbit(double pitch, double roll, const Vec3& offset);
    void freezeRigidbody();

    template <typename T>
    static void bindOrbit(Binder<T>& b);

private:
    void dropDragOnSecondFinger();
};

class RG_RotateAround1 : public OrbitCameraBase {
public:
    CompRef<RectTransform> dragArea;  // only drags that start inside it turn the camera
    static bool isDrag;

    void onStart() override;
    void onLateUpdate() override;

    static void bind(Binder<RG_RotateAround1>& b);

protected:
    bool& dragFlag() override { return isDrag; }
    bool dragTurns() override;
};

class RG_RotateAround : public OrbitCameraBase {
public:
    static bool isDrag;

    void onStart() override;
    void onLateUpdate() override;

    static void bind(Binder<RG_RotateAround>& b);

protected:
    bool& dragFlag() override { return isDrag; }
    bool dragTurns() override { return true; }

private:
    void clampPitch();
};

}  // namespace bw
