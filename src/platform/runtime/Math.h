#pragma once
// Small vector maths for poses: positions, rotations (quaternions and Euler
// degrees, applied Z, then X, then Y about the parent's axes) and colours.
#include <bit>
#include <cmath>
#include <cstdint>

namespace bw {

struct Vec3 {
    double x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const { return std::sqrt(dot(*this)); }
    Vec3 normalized() const { double l = length(); return l > 0 ? *this / l : Vec3{}; }

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
};

inline double distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }

struct Quat {
    double x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat identity() { return {}; }
    static Quat angleAxis(double degrees, const Vec3& axis);
    // Rotation of Euler angles in degrees: about Z, then X, then Y.
    static Quat euler(const Vec3& degrees);
    static Quat euler(double x, double y, double z) { return euler(Vec3{x, y, z}); }
    // Rotation that looks along forward with the given up direction.
    static Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3::up());

    constexpr Quat operator*(const Quat& o) const
    {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    constexpr Vec3 rotate(const Vec3& v) const
    {
        const Vec3 u{x, y, z};
        const Vec3 t = u.cross(v) * 2.0;
        return v + t * w + u.cross(t);
    }
    constexpr Vec3 operator*(const Vec3& v) const { return rotate(v); }
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    Quat normalized() const
    {
        const double l = std::sqrt(x * x + y * y + z * z + w * w);
        // Already of unit length (as a rotation written twice is): dividing
        // by 1 would give the same bits.
        if (l == 1.0) return *this;
        return l > 0 ? Quat{x / l, y / l, z / l, w / l} : identity();
    }
    // Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
};

// Angle in degrees between two rotations.
double angleBetween(const Quat& a, const Quat& b);

// The same bits: what a cache compares, so that -0 and 0 (and NaNs) count as
// they would in the arithmetic the cache stands for.
inline bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
inline bool sameBits(const Vec3& a, const Vec3& b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z); }
inline bool sameBits(const Quat& a, const Quat& b)
{
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z) && sameBits(a.w, b.w);
}

struct Color {
    double r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace bw
