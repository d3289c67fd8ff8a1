#pragma once
// The driving camera rig: it places its own object (the camera is its child)
// in the late step, according to the current view of its target vehicle.
//
// Views, in the order "next view" goes through them (skipping the disabled
// ones and wrapping round):
//   0 chase      behind the bus at chaseDistance, chaseHeight up, looking
//                ahead pitched down by chasePitch degrees; follows smoothly;
//                its field of view widens from minFieldOfView at a stand to
//                maxFieldOfView at the bus's maximum speed
//   1 driver     from the driver's eyes: the vehicle's driverEyes object, or
//                without one driverSeat, in the bus's frame
//   2 wheel      low beside the front wheel (wheelCamera)
//   3 fixed      from a spot by the roadside ahead, turning to watch the bus
//                go by; a new spot once the bus is fixedDistance away
//   4 cinematic  circling the bus slowly
//   5 top        from high above, looking down
// The Camera on the rig or under it gets the view's field of view.
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"
#include "platform/vehicle/TurnCache.h"

namespace bw {

class Camera;
class VehicleController;

enum CameraView : int { ChaseView = 0, DriverView = 1, WheelView = 2, FixedView = 3, CinematicView = 4, TopView = 5 };

class DriveCamera : public Component {
public:
    static constexpr int kViewCount = 6;

    CompRef<VehicleController> target;
    double chaseDistance = 20;
    double chaseHeight = 6;
    double chasePitch = 4;  // degrees down
    double minFieldOfView = 50;
    double maxFieldOfView = 65;
    double followSharpness = 5;  // how quickly the chase view catches up, per second

    int currentView = ChaseView;
    bool chaseViewEnabled = true;
    bool driverViewEnabled = true;
    bool wheelViewEnabled = true;
    bool fixedViewEnabled = false;
    bool cinematicViewEnabled = false;
    bool topViewEnabled = false;

    Vec3 driverSeat{-0.6, 2.0, 5.1};  // below the roof, behind the windscreen of a 12 m bus
    Vec3 wheelCamera{1.7, 0.8, 3.0};
    double cockpitFieldOfView = 60;
    double fixedDistance = 45;
    double cinematicSpeed = 12;  // degrees per second round the bus
    double topHeight = 35;

    bool viewEnabled(int view) const;
    void setViewEnabled(int view, bool enabled);
    // Switches to the next enabled view after the current one; stays when
    // no other view is enabled.
    void nextView();
    // Any view 0 to 5, enabled or not (out of range throws std::out_of_range).
    void setView(int view);

    // The field of view of the last late step, in degrees.
    double fieldOfView() const { return fieldOfView_; }
    // The next late step places the camera at once, without following.
    void snap() { snap_ = true; }

    void onLateUpdate() override;

    static void bind(Binder<DriveCamera>& b);

private:
    // exp(-followSharpness * dt), kept while the two stay the same (frames mostly share one dt).
    double followDecay(double dt);

    CompRef<Camera> camera_;
    bool snap_ = true;
    int shownView_ = -1;
    double fieldOfView_ = 50;
    double orbit_ = 0;
    Vec3 chasePos_;
    double chaseYaw_ = 0;
    // The chase view's turns of its Euler rotation: yaw and pitch (its roll is always 0).
    TurnCache chaseYawTurn_{Vec3::up()};
    TurnCache pitchTurn_{Vec3::right()};
    bool decayValid_ = false;
    double decayRate_ = 0;
    double decay_ = 1;
    Vec3 fixedSpot_;
};

}  // namespace bw
