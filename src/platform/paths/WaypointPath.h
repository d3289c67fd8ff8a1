#pragma once
// A path through the scene: a smooth curve through its waypoints, measured
// by distance along it.
//
// The waypoints are, in order: the objects listed in `waypoints`; if none,
// the path object's children; if it has none, the `points`, given in the
// path object's frame. The curve passes through every waypoint (a
// Catmull-Rom curve, or straight segments when `smooth` is off) and is
// sampled every `spacing` metres. Moving a waypoint object, or the path
// object itself, reshapes the path on its next use; after editing `points`
// at run time, call rebake().
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"
#include "platform/runtime/Math.h"

#include <cstdint>
#include <vector>

namespace bw {

// A sampled curve, measured by distance along it. Cheap to query: take it
// once (WaypointPath::curve()) and ask it many times.
class PathCurve {
public:
    std::vector<Vec3> samples;
    std::vector<double> distances;  // from the start, one per sample
    std::vector<double> curvature;  // 1 / radius in the ground plane, one per sample
    bool closed = false;

    double length() const { return distances.empty() ? 0.0 : distances.back(); }
    // The point and the unit direction of travel at a distance along the
    // curve (clamped to its ends, or wrapped when closed).
    Vec3 pointAt(double distance) const;
    Vec3 directionAt(double distance) const;
    // Both at once, as the two above give them.
    void placeAt(double distance, Vec3& point, Vec3& direction) const;
    double curvatureAt(double distance) const;
    // The distance along the curve of the point nearest to p, looking only
    // between from and to.
    double closestDistance(const Vec3& p, double from = 0, double to = 1e300) const;

private:
    double wrap(double d) const;
    std::size_t segmentAt(double d) const;
};

class WaypointPath : public Component {
public:
    ObjList waypoints;
    List<Vec3> points;
    bool smooth = true;
    bool closed = false;  // the last waypoint leads back to the first
    double spacing = 1.0;

    // The curve as it stands now (rebuilt first if a waypoint moved).
    const PathCurve& curve() const
    {
        refresh();
        return curve_;
    }
    // Length in metres; 0 for a path with fewer than two waypoints.
    double length() const { return curve().length(); }
    Vec3 pointAt(double distance) const;
    Vec3 directionAt(double distance) const;
    double curvatureAt(double distance) const { return curve().curvatureAt(distance); }
    double closestDistance(const Vec3& p, double from = 0, double to = 1e300) const
    {
        return curve().closestDistance(p, from, to);
    }
    // Waypoint positions in the world.
    const std::vector<Vec3>& controlPoints() const
    {
        refresh();
        return controls_;
    }

    // Forces the curve to be rebuilt on its next use.
    void rebake() { signature_ = ~0ull; }
    // Grows each time the curve is rebuilt.
    std::uint64_t revision() const
    {
        refresh();
        return revision_;
    }

    static void bind(Binder<WaypointPath>& b);

private:
    void refresh() const;
    std::uint64_t currentSignature() const;
    void build() const;

    mutable std::uint64_t signature_ = ~0ull;
    mutable std::uint64_t revision_ = 0;
    mutable std::vector<Vec3> controls_;
    mutable PathCurve curve_;
};

// Registers WaypointPath and PathFollower for scene files. Safe to call again.
void registerPathTypes();

}  // namespace bw
