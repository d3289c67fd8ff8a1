#pragma once
// Boxes in the world: axis-aligned bounds and oriented boxes, with the exact
// overlap test that trigger volumes use.
#include "platform/runtime/Math.h"

#include <algorithm>

namespace bw {

struct Aabb {
    Vec3 min, max;

    bool overlaps(const Aabb& o) const
    {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y && min.z < o.max.z &&
               o.min.z < max.z;
    }
    bool contains(const Vec3& p) const
    {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    Vec3 center() const { return (min + max) * 0.5; }
    Vec3 size() const { return max - min; }
};

// A box with its centre, its three unit axes and its half sizes along them.
struct Obb {
    Vec3 center;
    Vec3 axis[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    Vec3 half;

    static Obb fromPose(const Vec3& center, const Quat& q, const Vec3& half)
    {
        // The rotation's matrix columns, straight from the (unit) quaternion.
        const double xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const double xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const double wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        Obb b;
        b.center = center;
        b.axis[0] = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
        b.axis[1] = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
        b.axis[2] = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
        b.half = half;
        return b;
    }
    // Half sizes of the bounds.
    Vec3 extent() const
    {
        Vec3 e;
        for (int i = 0; i < 3; ++i) {
            double h = i == 0 ? half.x : i == 1 ? half.y : half.z;
            e.x += std::abs(axis[i].x) * h;
            e.y += std::abs(axis[i].y) * h;
            e.z += std::abs(axis[i].z) * h;
        }
        return e;
    }
    Aabb bounds() const
    {
        const Vec3 e = extent();
        return {center - e, center + e};
    }
};

// True when the two boxes share interior volume (touching faces do not count).
bool overlaps(const Obb& a, const Obb& b);

}  // namespace bw
