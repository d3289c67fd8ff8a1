// Vectors and quaternions.
#include "platform/runtime/Math.h"

#include <algorithm>
#include <numbers>

namespace bw {

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;

double wrapDegrees(double d)
{
    d = std::fmod(d, 360.0);
    if (d < 0) d += 360.0;
    if (d >= 360.0 - 1e-9) d = 0;
    return d;
}
}  // namespace

Quat Quat::angleAxis(double degrees, const Vec3& axis)
{
    Vec3 a = axis.normalized();
    double h = degrees * kDeg * 0.5;
    double s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::euler(const Vec3& d)
{
    // Z first, then X, then Y: q = qy * qx * qz.
    return angleAxis(d.y, Vec3::up()) * angleAxis(d.x, Vec3::right()) * angleAxis(d.z, Vec3::forward());
}

Quat Quat::lookRotation(const Vec3& forward, const Vec3& up)
{
    Vec3 f = forward.normalized();
    if (f.length() == 0) return identity();
    Vec3 r = up.cross(f).normalized();
    if (r.length() == 0) r = Vec3::right();
    Vec3 u = f.cross(r);
    // Rotation matrix with columns r, u, f, converted to a quaternion.
    double m00 = r.x, m01 = u.x, m02 = f.x;
    double m10 = r.y, m11 = u.y, m12 = f.y;
    double m20 = r.z, m21 = u.z, m22 = f.z;
    double trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        double s = std::sqrt(trace + 1.0) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
        q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Vec3 Quat::eulerAngles() const
{
    // Inverse of euler(): rotation matrix of q = qy * qx * qz.
    Quat q = normalized();
    double sinX = 2.0 * (q.w * q.x - q.y * q.z);
    sinX = std::clamp(sinX, -1.0, 1.0);
    double ex, ey, ez;
    if (std::abs(sinX) > 0.9999999) {
        // Gimbal lock: put everything into Y.
        ex = std::asin(sinX);
        ey = std::atan2(-2.0 * (q.x * q.z - q.w * q.y), 1.0 - 2.0 * (q.y * q.y + q.z * q.z));
        ez = 0;
    } else {
        ex = std::asin(sinX);
        ey = std::atan2(2.0 * (q.x * q.z + q.w * q.y), 1.0 - 2.0 * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0 * (q.x * q.y + q.w * q.z), 1.0 - 2.0 * (q.x * q.x + q.z * q.z));
    }
    return {wrapDegrees(ex / kDeg), wrapDegrees(ey / kDeg), wrapDegrees(ez / kDeg)};
}

double angleBetween(const Quat& a, const Quat& b)
{
    // atan2 keeps precision for nearly equal rotations, where acos does not.
    Quat d = a.conjugate() * b;
    double v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return 2.0 * std::atan2(v, std::abs(d.w)) / kDeg;
}

}  // namespace bw
