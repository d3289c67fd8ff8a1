// Oriented and axis-aligned boxes and their overlap test.
#include "platform/physics/Geometry.h"

#include <cmath>

namespace bw {

bool overlaps(const Obb& a, const Obb& b)
{
    // Separating-axis test over the 15 candidate axes (the loops unrolled,
    // which keeps the matrices in registers).
    const double ha[3] = {a.half.x, a.half.y, a.half.z};
    const double hb[3] = {b.half.x, b.half.y, b.half.z};
    double r[3][3], absR[3][3], edgeR[3][3];
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j) {
            r[i][j] = a.axis[i].dot(b.axis[j]);
            absR[i][j] = std::abs(r[i][j]);
            edgeR[i][j] = absR[i][j] + 1e-9;
        }
    const Vec3 d = b.center - a.center;
    const double t[3] = {d.dot(a.axis[0]), d.dot(a.axis[1]), d.dot(a.axis[2])};

#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        double rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        if (std::abs(t[i]) >= ha[i] + rb) return false;
    }
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
        double ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
        double tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(tj) >= ra + hb[j]) return false;
    }
    // Edge-edge axes. Parallel edges give a zero axis; the small term keeps
    // its test from reporting a separation that is not there.
    static constexpr int next[3] = {1, 2, 0}, after[3] = {2, 0, 1};
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        const int i1 = next[i], i2 = after[i];
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j) {
            const int j1 = next[j], j2 = after[j];
            double ra = ha[i1] * edgeR[i2][j] + ha[i2] * edgeR[i1][j];
            double rb = hb[j1] * edgeR[i][j2] + hb[j2] * edgeR[i][j1];
            double tv = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::abs(tv) >= ra + rb) return false;
        }
    }
    return true;
}

}  // namespace bw
