#pragma once
// The autopilot: drives the bus it sits on along a route (a WaypointPath),
// through the same gate as the player: only while the on-screen driving
// controls are shown, with no drive force while the engine is off, and held
// back by the bus's drag like anyone else.
//
// Steering is pure pursuit: the rear axle aims at a point lookahead metres
// further along the route (lookaheadMin, growing with speed). Speed is the
// lowest of cruiseSpeed, the bus's maxSpeed, what each bend ahead allows
// with lateralAcceleration, and what stops the bus at the route's end
// braking at `braking`; the pedals follow that target.
//
// Engaging finds the route point nearest ahead of the bus and sets off from
// there; so does a bus that has been placed somewhere new (a stop sequence
// copying its pose), so driving carries on from wherever it stands. At the
// end of the route it brakes to a stand and holds there.
//
// The route of a level is named in its scene by an AutopilotRoute, which
// sits in the level's content (only the current level's is active):
//   { "type": "AutopilotRoute", "path": "Levels/Level01/Route", "vehicle": null }
// With no vehicle named it drives the registry's active vehicle.
//
// The scenario command `drive until COND [T]` is driveUntil(world, COND, T);
// a driver with its own frame loop does the same in three steps:
//   std::string why;
//   CompRef<Autopilot> pilot(engageRoute(world, &why));   // null: fail with why
//   ... run frames until COND holds or T seconds pass ...
//   if (Autopilot* p = pilot.tryGet()) p->disengage();
#include "platform/paths/WaypointPath.h"
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

#include <functional>
#include <string>

namespace bw {

class VehicleController;
class World;

class Autopilot : public Component {
public:
    double cruiseSpeed = 40;           // km/h
    double lateralAcceleration = 1.8;  // m/s^2 allowed in bends
    double braking = 2.0;              // m/s^2 planned deceleration
    double lookaheadMin = 7;           // m
    double lookaheadTime = 0.7;        // s of travel added to the lookahead

    void engage(WaypointPath& route);
    void disengage();
    bool engaged() const { return engaged_; }
    // At the end of the route (it then holds the bus there).
    bool arrived() const { return arrived_; }
    const WaypointPath* route() const { return route_.tryGet(); }
    // Distance along the route of the bus's place on it.
    double progress() const { return progress_; }
    // How far the bus stands from the route, now and at most since engaging.
    double offRoute() const { return offRoute_; }
    double maxOffRoute() const { return maxOffRoute_; }

    void onFixedUpdate() override;
    void onDisable() override;

    static void bind(Binder<Autopilot>& b);

private:
    void relocate(const PathCurve& path, VehicleController& vc);
    VehicleController* vehicle();

    VehicleController* vehicle_ = nullptr;
    CompRef<WaypointPath> route_;
    bool engaged_ = false;
    bool arrived_ = false;
    bool placed_ = false;
    std::uint64_t teleports_ = 0;
    Vec3 lastPosition_;
    double progress_ = 0;
    PathCursor routeCursor_, goalCursor_;  // reset with each route engaged
    double offRoute_ = 0;
    double maxOffRoute_ = 0;
};

// Names the current level's route and, optionally, the vehicle that drives it.
class AutopilotRoute : public Component {
public:
    CompRef<WaypointPath> path;
    CompRef<VehicleController> vehicle;

    // The first active route of the world, or null.
    static AutopilotRoute* current(World& world);
    // The named vehicle, else the registry's active one, else the first active one.
    VehicleController* driver() const;

    static void bind(Binder<AutopilotRoute>& b);
};

// Engages the autopilot of the current route's vehicle (adding one to it if
// needed) on that route. Null, with the reason in error, when the scene has
// no active route, the route no path or no vehicle can drive it.
Autopilot* engageRoute(World& world, std::string* error = nullptr);

struct DriveResult {
    bool ok = false;
    double seconds = 0;  // of frames run
    std::string message;
};

// Drives the current route, stepping the world frame by frame (frameDt of
// real time each), until condition holds. Checked before every frame, so a
// condition already true costs nothing. Fails once timeout seconds of frames
// have run (counted in real time, so a paused game still times out). The
// autopilot is disengaged when it returns.
DriveResult driveUntil(World& world, const std::function<bool()>& condition, double timeout = 300,
                       double frameDt = 1.0 / 60);

}  // namespace bw
