/*
 * Tests the meshes and names of the five basic shapes. Each mesh must consist of whole triangles
 * over its own vertices, reach from -0.5 to 0.5 on x and z, and have normals of length 1. On y the
 * plane stays at 0 while the others span the same unit.
 */
#include "render/Shapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bw::render {
namespace {

TEST(Shapes, EveryShapeFillsItsUnitBoxWithUnitNormals)
{
    struct Case {
        Shape shape;
        float minY, maxY;  // the plane is flat
    };
    for (const Case c : {Case{Shape::Box, -0.5f, 0.5f}, Case{Shape::Cylinder, -0.5f, 0.5f},
                         Case{Shape::Capsule, -0.5f, 0.5f}, Case{Shape::Sphere, -0.5f, 0.5f}, Case{Shape::Plane, 0, 0}}) {
        const MeshData m = makeShape(c.shape);
        // Checked on its own because an empty list would pass the multiple of 3 test, and the
        // index loop at the end, without a single triangle.
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (const MeshVertex& v : m.vertices) {
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], v.position[a]);
                hi[a] = std::max(hi[a], v.position[a]);
            }
            const float n = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
            EXPECT_NEAR(n, 1, 1e-4) << static_cast<int>(c.shape);
        }
        for (int a : {0, 2}) {
            EXPECT_NEAR(lo[a], -0.5f, 1e-4) << static_cast<int>(c.shape);
            EXPECT_NEAR(hi[a], 0.5f, 1e-4) << static_cast<int>(c.shape);
        }
        EXPECT_NEAR(lo[1], c.minY, 1e-4) << static_cast<int>(c.shape);
        EXPECT_NEAR(hi[1], c.maxY, 1e-4) << static_cast<int>(c.shape);
        for (unsigned i : m.indices) EXPECT_LT(i, m.vertices.size());
    }
}

TEST(Shapes, NamesAreTheMeshRendererShapes)
{
    EXPECT_EQ(parseShape("box"), Shape::Box);
    EXPECT_EQ(parseShape("cylinder"), Shape::Cylinder);
    EXPECT_EQ(parseShape("capsule"), Shape::Capsule);
    EXPECT_EQ(parseShape("sphere"), Shape::Sphere);
    EXPECT_EQ(parseShape("plane"), Shape::Plane);
    // Names are matched exactly: a capital letter or a near synonym gives an empty result, not a
    // fallback shape.
    EXPECT_EQ(parseShape("Box"), std::nullopt);
    EXPECT_EQ(parseShape("cube"), std::nullopt);
}

}  // namespace
}  // namespace bw::render
