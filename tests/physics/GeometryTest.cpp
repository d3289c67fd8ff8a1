/*
 * Checks the overlap test between two oriented boxes against a table of poses whose answers can be
 * worked out by hand. Each pair is tried in both orders, so the answer may not depend on which box
 * comes first.
 */
#include "platform/physics/Geometry.h"

#include <gtest/gtest.h>

using namespace bw;

namespace {

// Yaw is in degrees and half holds half extents, so {1, 1, 1} gives a box 2 wide on each axis.
Obb boxAt(Vec3 c, double yaw, Vec3 half)
{
    return Obb::fromPose(c, Quat::euler(0, yaw, 0), half);
}

TEST(Geometry, BoxOverlapIsExactAndStrict)
{
    struct Case {
        const char* what;
        Obb other;
        bool overlap;
    };
    // Spans -1 to 1 on each axis, so an equal box centred at x 2 shares only a face with it.
    const Obb unit = boxAt({0, 0, 0}, 0, {1, 1, 1});
    const Case cases[] = {
        {"same box", unit, true},
        {"faces touching", boxAt({2, 0, 0}, 0, {1, 1, 1}), false},
        {"just inside", boxAt({1.999, 0, 0}, 0, {1, 1, 1}), true},
        // A 45-degree box's corner reaches sqrt(2) from its centre.
        {"rotated corner short of the face", boxAt({1 + std::sqrt(2.0) + 0.001, 0, 0}, 45, {1, 1, 1}), false},
        {"rotated corner through the face", boxAt({1 + std::sqrt(2.0) - 0.001, 0, 0}, 45, {1, 1, 1}), true},
        // Bounds overlap but the boxes do not.
        {"tilted box off the corner", Obb::fromPose({1.9, 1.9, 0}, Quat::euler(0, 0, 45), {1, 1, 1}), false},
        {"above", boxAt({0, 2.5, 0}, 30, {1, 1, 1}), false},
        {"thin slab through the middle", boxAt({0, 0, 0}, 10, {5, 0.01, 5}), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(overlaps(unit, c.other), c.overlap) << c.what;
        EXPECT_EQ(overlaps(c.other, unit), c.overlap) << c.what << " (swapped)";
    }
}

}  // namespace
