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
#include "platform/runtime/LinePool.h"
#include "platform/runtime/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace bw {

class PathCurve;

// A walker's place on a curve: the segment it was last on and what that
// segment gives each step, kept until the walk leaves the segment or the
// curve is rebuilt.
struct PathCursor {
    const PathCurve* curve = nullptr;
    std::uint64_t revision = 0;
    std::size_t segment = 0;
    double start = 0, end = 0;  // distances of the segment's two samples
    Vec3 from, delta, direction;  // the first sample, the way to the second, and its unit direction
    double length = 0;            // the curve's
};

// A sampled curve, measured by distance along it. Cheap to query: take it
// once (WaypointPath::curve()) and ask it many times.
class PathCurve {
public:
    // What a walker reads each frame first.
    bool closed = false;
    // Grows each time the samples change (raise it after changing them by hand).
    std::uint64_t revision = 0;
    std::vector<Vec3> samples;
    std::vector<double> distances;  // from the start, one per sample
    std::vector<double> curvature;  // 1 / radius in the ground plane, one per sample

    double length() const { return distances.empty() ? 0.0 : distances.back(); }
    // The point and the unit direction of travel at a distance along the
    // curve (clamped to its ends, or wrapped when closed).
    Vec3 pointAt(double distance) const;
    Vec3 directionAt(double distance) const;
    // Both at once, as the two above give them; a walker passes its cursor,
    // which is looked at first and left on the segment found.
    void placeAt(double distance, Vec3& point, Vec3& direction) const;
    void placeAt(double distance, Vec3& point, Vec3& direction, PathCursor& cursor) const
    {
        if (samples.size() < 2) return placeOff(distance, point, direction);
        // A cursor on this curve knows its length.
        const bool on = cursor.curve == this && cursor.revision == revision;
        const double d = wrap(distance, on ? cursor.length : length());
        if (!(on && cursor.start <= d && d < cursor.end)) moveCursor(d, cursor);
        const double span = cursor.end - cursor.start;
        const double u = span > 0 ? (d - cursor.start) / span : 0.0;
        point = cursor.from + cursor.delta * u;
        direction = cursor.direction;
    }
    double curvatureAt(double distance) const;
    // The distance along the curve of the point nearest to p, looking only
    // between from and to.
    double closestDistance(const Vec3& p, double from = 0, double to = 1e300) const;

private:
    double wrap(double d) const { return wrap(d, length()); }
    double wrap(double d, double len) const
    {
        if (!closed || len <= 0) return std::clamp(d, 0.0, len);
        if (d >= 0 && d < len) {
            // What the two fmods below give for a distance already on the loop,
            // without them: fmod(d, len) is d, and fmod(d + len, len) is the
            // exact difference (d + len) - len, or 0 when d + len rounds to 2 len.
            const double r = (d + len) - len;
            return r < len ? r : r - len;
        }
        return std::fmod(std::fmod(d, len) + len, len);
    }
    std::size_t segmentAt(double d) const;
    std::size_t segmentAt(double d, std::size_t hint) const;
    // placeAt on a curve of fewer than two samples.
    void placeOff(double distance, Vec3& point, Vec3& direction) const;
    // Puts the cursor on the segment of a wrapped distance.
    void moveCursor(double d, PathCursor& cursor) const;
};

// Aligned to cache lines: what a walker reads of it each frame (the fields
// the curve's signature comes from, and the curve's head) lies in two.
class alignas(64) WaypointPath : public Component {
public:
    BW_LINE_ALIGNED_NEW(WaypointPath);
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
    void refresh() const
    {
        const std::uint64_t sig = currentSignature();
        if (sig != signature_) rebuild(sig);
    }
    std::uint64_t currentSignature() const
    {
        // World pose versions only grow, so their sum changes whenever one of them
        // does, a parent carrying the path included.
        const GameObject& self = gameObject();
        std::uint64_t sig = self.worldPoseVersion() * 31 + (smooth ? 1 : 0) + (closed ? 2 : 0);
        if (!(spacing == spacingRounded_)) roundSpacing();
        sig = sig * 1000003 + spacingMillimetres_;
        if (waypoints.empty() && self.childCount() == 0) return sig * 13 + points.size();
        return objectsSignature(sig);
    }
    void roundSpacing() const;
    // The signature's part from waypoint objects or children.
    std::uint64_t objectsSignature(std::uint64_t sig) const;
    void rebuild(std::uint64_t signature) const;
    void build() const;

    mutable std::uint64_t signature_ = ~0ull;
    // spacing in millimetres, rounded again only when spacing changes.
    mutable double spacingRounded_ = std::numeric_limits<double>::quiet_NaN();
    mutable std::uint64_t spacingMillimetres_ = 0;

public:
    // The waypoints (see above), declared here so that they follow what a
    // walker reads each frame.
    ObjList waypoints;
    List<Vec3> points;

private:
    mutable PathCurve curve_;
    mutable std::uint64_t revision_ = 0;
    mutable std::vector<Vec3> controls_;
};

// Registers WaypointPath and PathFollower for scene files. Safe to call again.
void registerPathTypes();

}  // namespace bw
