#include "platform/runtime/Math.h"

#include <gtest/gtest.h>

using namespace bw;

namespace {

void expectNear(const Vec3& a, const Vec3& b, double eps = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerAnglesRoundTrip)
{
    for (Vec3 e : {Vec3{0, 0, 0}, Vec3{0, 90, 0}, Vec3{30, 45, 60}, Vec3{10, 270, 350}, Vec3{80, 0, 20}, Vec3{0, 180, 0}}) {
        Vec3 back = Quat::euler(e).eulerAngles();
        EXPECT_LT(angleBetween(Quat::euler(back), Quat::euler(e)), 1e-6) << e.x << "," << e.y << "," << e.z;
        expectNear(back, e, 1e-6);
    }
}

TEST(Math, RotationAxesAndOrder)
{
    // Yaw 90 turns forward (+z) to +x.
    expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
    // Pitch 90 turns forward to down.
    expectNear(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3{0, -1, 0});
    // Z is applied first, then X, then Y.
    Quat zxy = Quat::euler(0, 90, 0) * Quat::euler(90, 0, 0) * Quat::euler(0, 0, 90);
    EXPECT_LT(angleBetween(zxy, Quat::euler(90, 90, 90)), 1e-9);
    // Looking along a direction.
    expectNear(Quat::lookRotation({1, 0, 1}) * Vec3::forward(), Vec3{1, 0, 1}.normalized());
}

}  // namespace
