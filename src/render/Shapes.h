#pragma once
// The meshes a MeshRenderer's shape names, each fitted into a unit box
// centred on the origin (a renderer scales it by its size): "box",
// "cylinder" and "capsule" (upright, along y), "sphere", and "plane" (flat
// in x and z, facing up).
#include <optional>
#include <string_view>
#include <vector>

namespace bw::render {

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<unsigned> indices;  // triangles, counter-clockwise seen from outside
};

enum class Shape { Box, Cylinder, Capsule, Sphere, Plane };
inline constexpr int kShapeCount = 5;

// The shape a MeshRenderer names; nullopt for a name that is not one.
std::optional<Shape> parseShape(std::string_view name);
MeshData makeShape(Shape shape);

}  // namespace bw::render
