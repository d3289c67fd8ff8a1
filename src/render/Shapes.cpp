// Building each shape's triangles with normals.
#include "render/Shapes.h"

#include <cmath>
#include <numbers>

namespace bw::render {

namespace {

constexpr int kSegments = 20;  // round the cylinder, sphere and capsule
constexpr int kRings = 10;     // from pole to pole of the sphere

void addQuad(MeshData& m, const float (&p)[4][3], const float (&n)[3])
{
    const auto base = static_cast<unsigned>(m.vertices.size());
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        m.vertices.push_back({{p[i][0], p[i][1], p[i][2]}, {n[0], n[1], n[2]}, {uv[i][0], uv[i][1]}});
    for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

MeshData box()
{
    MeshData m;
    const float h = 0.5f;
    // Each face: four corners counter-clockwise seen from outside, and its normal.
    addQuad(m, {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}, {1, 0, 0});
    addQuad(m, {{-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}}, {-1, 0, 0});
    addQuad(m, {{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}}, {0, 1, 0});
    addQuad(m, {{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}}, {0, -1, 0});
    addQuad(m, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, {0, 0, 1});
    addQuad(m, {{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}}, {0, 0, -1});
    return m;
}

MeshData plane()
{
    MeshData m;
    addQuad(m, {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}}, {0, 1, 0});
    return m;
}

// A surface of revolution round y: profile points (radius, height, normal's
// radial and vertical parts) from the bottom up.
struct ProfilePoint {
    float radius, y, nr, ny;
};

MeshData revolve(const std::vector<ProfilePoint>& profile)
{
    MeshData m;
    const int rows = static_cast<int>(profile.size());
    for (int r = 0; r < rows; ++r) {
        const ProfilePoint& p = profile[r];
        for (int s = 0; s <= kSegments; ++s) {
            const float a = 2 * std::numbers::pi_v<float> * s / kSegments;
            const float c = std::cos(a), sn = std::sin(a);
            m.vertices.push_back({{p.radius * c, p.y, p.radius * sn},
                                  {p.nr * c, p.ny, p.nr * sn},
                                  {static_cast<float>(s) / kSegments, p.y + 0.5f}});
        }
    }
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const unsigned a = r * (kSegments + 1) + s, b = a + 1, c = a + kSegments + 1, d = c + 1;
            for (unsigned i : {a, c, b, b, c, d}) m.indices.push_back(i);
        }
    return m;
}

// A flat disc closing a revolved shape at height y, facing up or down.
void addCap(MeshData& m, float y, bool up)
{
    const auto centre = static_cast<unsigned>(m.vertices.size());
    const float ny = up ? 1.f : -1.f;
    m.vertices.push_back({{0, y, 0}, {0, ny, 0}, {0.5f, 0.5f}});
    for (int s = 0; s <= kSegments; ++s) {
        const float a = 2 * std::numbers::pi_v<float> * s / kSegments;
        m.vertices.push_back({{0.5f * std::cos(a), y, 0.5f * std::sin(a)},
                              {0, ny, 0},
                              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
    }
    for (int s = 0; s < kSegments; ++s) {
        const unsigned a = centre + 1 + s, b = a + 1;
        const unsigned tri[3] = {centre, up ? b : a, up ? a : b};
        m.indices.insert(m.indices.end(), tri, tri + 3);
    }
}

MeshData cylinder()
{
    MeshData m = revolve({{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}});
    addCap(m, 0.5f, true);
    addCap(m, -0.5f, false);
    return m;
}

// Rings of a sphere of this radius from its bottom pole to its top, the
// centre of the lower half at yLow and of the upper half at yHigh.
// The ends are squashed to a vertical radius of `tall`, so a capsule fits its unit box.
std::vector<ProfilePoint> roundProfile(float radius, float tall, float yLow, float yHigh)
{
    std::vector<ProfilePoint> out;
    for (int r = 0; r <= kRings; ++r) {
        const float a = std::numbers::pi_v<float> * (static_cast<float>(r) / kRings - 0.5f);  // -90 to 90 degrees
        const float nr = std::cos(a), ny = std::sin(a);
        const float centre = r <= kRings / 2 ? yLow : yHigh;
        out.push_back({radius * nr, centre + tall * ny, nr, ny});
        if (r == kRings / 2 && yHigh != yLow) out.push_back({radius * nr, yHigh + tall * ny, nr, ny});
    }
    return out;
}

}  // namespace

std::optional<Shape> parseShape(std::string_view name)
{
    if (name == "box") return Shape::Box;
    if (name == "cylinder") return Shape::Cylinder;
    if (name == "capsule") return Shape::Capsule;
    if (name == "sphere") return Shape::Sphere;
    if (name == "plane") return Shape::Plane;
    return std::nullopt;
}

MeshData makeShape(Shape shape)
{
    switch (shape) {
    case Shape::Box: return box();
    case Shape::Cylinder: return cylinder();
    case Shape::Capsule: return revolve(roundProfile(0.5f, 0.25f, -0.25f, 0.25f));
    case Shape::Sphere: return revolve(roundProfile(0.5f, 0.5f, 0, 0));
    case Shape::Plane: return plane();
    }
    return box();
}

}  // namespace bw::render
