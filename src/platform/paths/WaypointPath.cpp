// Building the curve through the waypoints and sampling it by distance.
#include "platform/paths/WaypointPath.h"

#include "platform/runtime/GameObject.h"

#include <algorithm>
#include <cmath>

namespace bw {

void WaypointPath::bind(Binder<WaypointPath>& b)
{
    b.field("waypoints", &WaypointPath::waypoints)
        .field("points", &WaypointPath::points)
        .field("smooth", &WaypointPath::smooth)
        .field("closed", &WaypointPath::closed)
        .field("spacing", &WaypointPath::spacing);
    b.op("Rebake", &WaypointPath::rebake);
}

void WaypointPath::roundSpacing() const
{
    // A spacing of 0.5 gives 500. Changes too small to alter the whole millimetre, such as 1.0 to
    // 1.0004, leave the signature and so the curve as they are. spacingRounded_ starts as NaN,
    // which equals nothing, so the first signature gets here.
    spacingRounded_ = spacing;
    spacingMillimetres_ = static_cast<std::uint64_t>(std::llround(spacing * 1000));
}

std::uint64_t WaypointPath::objectsSignature(std::uint64_t sig) const
{
    // The factors 7 and 11 keep listed waypoints and children apart in the signature. The + 1
    // makes a live object count even at version 0, so one that disappears lowers the sum.
    if (!waypoints.empty()) {
        sig = sig * 7 + waypoints.size();
        for (const ObjRef& r : waypoints)
            if (const GameObject* o = r.tryGet()) sig += o->worldPoseVersion() + 1;
    } else {
        const GameObject& self = gameObject();
        sig = sig * 11 + self.childCount();
        for (const ObjRef& r : self.children())
            if (const GameObject* o = r.tryGet()) sig += o->worldPoseVersion() + 1;
    }
    return sig;
}

void WaypointPath::rebuild(std::uint64_t signature) const
{
    signature_ = signature;
    build();
    // A new revision tells cursors that the segment they copied is out of date, though the curve's
    // address has not changed.
    curve_.revision = ++revision_;
}

void WaypointPath::build() const
{
    const GameObject& self = gameObject();
    controls_.clear();
    // The first source that has entries is used, even if none of its objects can be found: the
    // curve is then empty. Objects give world positions already, while points must be transformed
    // from the path object's frame.
    if (!waypoints.empty()) {
        for (const ObjRef& r : waypoints)
            if (const GameObject* o = r.tryGet()) controls_.push_back(o->position());
    } else if (self.childCount() > 0) {
        for (const ObjRef& r : self.children())
            if (const GameObject* o = r.tryGet()) controls_.push_back(o->position());
    } else {
        for (const Vec3& p : points) controls_.push_back(self.transformPoint(p));
    }
    // Repeated points would give zero-length pieces.
    controls_.erase(std::unique(controls_.begin(), controls_.end()), controls_.end());
    // A closed path adds the way back to the first waypoint itself, so A B C A becomes A B C;
    // keeping the last A would add a segment of no length.
    if (closed && controls_.size() > 2 && controls_.front() == controls_.back()) controls_.pop_back();

    std::vector<Vec3>& samples_ = curve_.samples;
    std::vector<double>& distances_ = curve_.distances;
    std::vector<double>& curvature_ = curve_.curvature;
    curve_.closed = closed;
    samples_.clear();
    distances_.clear();
    curvature_.clear();
    const std::size_t n = controls_.size();
    if (n == 0) return;
    samples_.push_back(controls_[0]);
    if (n >= 2) {
        // Three waypoints make two segments on an open path and three on a closed one.
        const std::size_t segments = closed ? n : n - 1;
        auto at = [&](long long i) -> Vec3 {
            // Adding n before the second remainder brings a negative index into range: with n = 4,
            // -1 gives 3.
            if (closed) return controls_[static_cast<std::size_t>((i % static_cast<long long>(n) + n) % n)];
            // An open end has no neighbour, so the next waypoint is mirrored through it: ends at 0
            // and 2 give -2. The curve then leaves the first waypoint heading straight for the
            // second.
            if (i < 0) return controls_[0] * 2.0 - controls_[1];
            if (i >= static_cast<long long>(n)) return controls_[n - 1] * 2.0 - controls_[n - 2];
            return controls_[static_cast<std::size_t>(i)];
        };
        // The floor of 1 cm also catches zero, negative and NaN spacing, so the piece count below
        // stays finite.
        const double step = spacing > 0.01 ? spacing : 0.01;
        for (std::size_t s = 0; s < segments; ++s) {
            const long long i = static_cast<long long>(s);
            const Vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
            // Pieces are counted on the straight distance: 2.5 m at a spacing of 1 m gives 3, at u
            // = 1/3, 2/3 and 1. Samples on a bend are therefore not exactly one spacing apart,
            // which is why distances are measured afterwards.
            const int pieces = std::max(1, static_cast<int>(std::ceil(distance(p1, p2) / step)));
            for (int k = 1; k <= pieces; ++k) {
                const double u = static_cast<double>(k) / pieces;
                // The last piece is put on the waypoint by the straight formula, free of the
                // spline's rounding. k starts at 1 because the sample at p1 is already there.
                if (!smooth || k == pieces) {
                    samples_.push_back(p1 + (p2 - p1) * u);
                    continue;
                }
                // Centripetal Catmull-Rom: no loops or cusps on uneven spacing.
                auto knot = [](const Vec3& a, const Vec3& b) { return std::max(std::sqrt(distance(a, b)), 1e-6); };
                // Knots are spaced by the square root of the distance: gaps of 4, 9 and 1 m give
                // t1 = 2, t2 = 5, t3 = 6. The floor in knot keeps the divisors below from being
                // zero when neighbours coincide.
                const double t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
                const double t = t1 + (t2 - t1) * u;
                // Three rounds of linear blends, from four points to three, two and one. At t = t1
                // the result is p1 and at t = t2 it is p2, so neighbouring segments meet.
                const Vec3 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
                const Vec3 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
                const Vec3 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
                const Vec3 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
                const Vec3 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
                samples_.push_back(b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1)));
            }
        }
    }
    // Running sum of the straight pieces: lengths 3 and 4 give 0, 3, 7. The searches in PathCurve
    // rely on these values not falling.
    distances_.assign(samples_.size(), 0.0);
    for (std::size_t i = 1; i < samples_.size(); ++i)
        distances_[i] = distances_[i - 1] + distance(samples_[i - 1], samples_[i]);

    // Bending at each sample from the turn between its neighbours, in the ground plane.
    curvature_.assign(samples_.size(), 0.0);
    // The first and last samples keep 0, on a closed curve too. Elsewhere it is angle over mean
    // piece length: a quarter turn between two 1 m pieces gives about 1.57.
    for (std::size_t i = 1; i + 1 < samples_.size(); ++i) {
        Vec3 a = samples_[i] - samples_[i - 1], b = samples_[i + 1] - samples_[i];
        a.y = b.y = 0;
        const double la = a.length(), lb = b.length();
        // A vertical piece has no heading in the ground plane, so its samples keep 0.
        if (la < 1e-9 || lb < 1e-9) continue;
        const double turn = std::atan2(a.cross(b).length(), a.dot(b));
        curvature_[i] = turn / (0.5 * (la + lb));
    }
}

Vec3 WaypointPath::pointAt(double d) const
{
    const PathCurve& c = curve();
    return c.samples.empty() ? gameObject().position() : c.pointAt(d);
}

Vec3 WaypointPath::directionAt(double d) const
{
    const PathCurve& c = curve();
    return c.samples.size() < 2 ? gameObject().forward() : c.directionAt(d);
}

// ---- PathCurve ------------------------------------------------------------------

std::size_t PathCurve::segmentAt(double d) const
{
    // The last sample whose distance is at or below d.
    auto it = std::upper_bound(distances.begin(), distances.end(), d);
    // With distances 0, 3, 7, d = 3 gives segment 1; d = 7 would give 2, which the min brings back
    // to 1, the last segment. Needs at least two samples, or size() - 2 wraps round.
    std::size_t i = it == distances.begin() ? 0 : static_cast<std::size_t>(it - distances.begin()) - 1;
    return std::min(i, samples.size() - 2);
}

std::size_t PathCurve::segmentAt(double d, std::size_t hint) const
{
    // A walk moves on by little steps: the segment it was on, or the next,
    // gives what the search above would.
    const std::size_t n = std::min(distances.size(), samples.size());
    // A hint past the end skips the loop and falls through to the full search.
    for (std::size_t i = hint; i <= hint + 1 && i + 1 < n; ++i)
        if (distances[i] <= d && d < distances[i + 1]) return i;
    return segmentAt(d);
}

Vec3 PathCurve::pointAt(double d) const
{
    if (samples.empty()) return {};
    if (samples.size() == 1) return samples[0];
    d = wrap(d);
    const std::size_t i = segmentAt(d);
    const double span = distances[i + 1] - distances[i];
    const double u = span > 0 ? (d - distances[i]) / span : 0.0;
    return samples[i] + (samples[i + 1] - samples[i]) * u;
}

void PathCurve::placeAt(double d, Vec3& point, Vec3& direction) const
{
    PathCursor cursor;
    placeAt(d, point, direction, cursor);
}

void PathCurve::placeOff(double d, Vec3& point, Vec3& direction) const
{
    point = pointAt(d);
    direction = directionAt(d);
}

void PathCurve::moveCursor(double d, PathCursor& at) const
{
    // A segment number from another curve or an older revision means nothing here, so the search
    // then begins at 0.
    const bool current = at.curve == this && at.revision == revision;
    const std::size_t i = segmentAt(d, current ? at.segment : 0);
    const Vec3 delta = samples[i + 1] - samples[i];
    // Copies all that placeAt() needs, so steps within the segment do not touch the vectors.
    at = {this, revision, i, distances[i], distances[i + 1], samples[i], delta, delta.normalized(), length()};
}

Vec3 PathCurve::directionAt(double d) const
{
    if (samples.size() < 2) return Vec3::forward();
    const std::size_t i = segmentAt(wrap(d));
    return (samples[i + 1] - samples[i]).normalized();
}

double PathCurve::curvatureAt(double d) const
{
    // With fewer than three samples none has a neighbour on both sides, so there is no bend to
    // report.
    if (samples.size() < 3) return 0.0;
    d = wrap(d);
    const std::size_t i = segmentAt(d);
    const double span = distances[i + 1] - distances[i];
    const double u = span > 0 ? (d - distances[i]) / span : 0.0;
    return curvature[i] + (curvature[i + 1] - curvature[i]) * std::clamp(u, 0.0, 1.0);
}

double PathCurve::closestDistance(const Vec3& p, double from, double to) const
{
    if (samples.size() < 2) return 0.0;
    // The window is cut to the curve, not wrapped, on a closed path as well.
    from = std::max(from, 0.0);
    to = std::min(to, length());
    double best = 1e300, bestD = from;
    for (std::size_t i = segmentAt(from); i + 1 < samples.size() && distances[i] <= to; ++i) {
        const Vec3 a = samples[i], ab = samples[i + 1] - a;
        const double span = distances[i + 1] - distances[i];
        const double l2 = ab.dot(ab);
        // Projects p onto the segment: from (0, 0, 0) to (4, 0, 0), p = (1, 0, 2) gives 4 / 16 =
        // 0.25.
        double u = l2 > 0 ? std::clamp((p - a).dot(ab) / l2, 0.0, 1.0) : 0.0;
        double d = distances[i] + u * span;
        if (d < from || d > to) {
            // A nearest point outside the window moves to its edge, and u is worked out again so
            // that the gap to p is measured from there.
            d = std::clamp(d, from, to);
            u = span > 0 ? (d - distances[i]) / span : 0.0;
        }
        const Vec3 off = a + ab * u - p;
        const double dist2 = off.dot(off);
        // On a tie the earlier distance stays.
        if (dist2 < best) {
            best = dist2;
            bestD = d;
        }
    }
    return bestD;
}

}  // namespace bw
