#pragma once
// A model read from a glTF 2.0 binary file (.glb): meshes of triangles with
// normals and texture coordinates, materials (base colour and texture,
// metallic and roughness, emission), embedded images as RGBA pixels, a node
// tree with each node's rest pose, and node animations. Models are in the
// game's frame (x right, y up, z forward), as the generator writes them.
#include "platform/runtime/Math.h"

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bw::models {

// A file that cannot be read as a model: the message names the file and what is wrong.
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
};

struct Material {
    std::string name;
    std::array<float, 4> baseColor{1, 1, 1, 1};  // linear
    float metallic = 0;
    float roughness = 1;
    std::array<float, 3> emissive{0, 0, 0};
    int image = -1;  // index into images, or none
    bool blend = false;
};

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

struct Primitive {
    std::vector<Vertex> vertices;
    std::vector<unsigned> indices;  // triangles
    int material = -1;
    Vec3 boundsMin, boundsMax;      // in the mesh's frame
};

struct Mesh {
    std::vector<Primitive> primitives;
};

struct Node {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    int mesh = -1;
    Vec3 translation;
    Quat rotation;
    Vec3 scale = Vec3::one();
};

enum class Path { Translation, Rotation, Scale };

struct Channel {
    int node = 0;
    Path path = Path::Translation;
    std::vector<float> times;                 // seconds, rising
    std::vector<std::array<float, 4>> values; // xyz, or a quaternion xyzw
};

struct Animation {
    std::string name;
    bool loop = false;  // the file's extras say {"loop": true}
    float duration = 0;
    std::vector<Channel> channels;
};

// A node's pose within its parent.
struct Pose {
    Vec3 translation;
    Quat rotation;
    Vec3 scale = Vec3::one();
};

struct Model {
    std::string file;  // as named, for messages
    std::vector<Node> nodes;
    std::vector<int> roots;
    std::vector<Mesh> meshes;
    std::vector<Material> materials;
    std::vector<Image> images;
    std::vector<Animation> animations;

    int findNode(std::string_view name) const;  // -1 when none has that name
    const Animation* findAnimation(std::string_view name) const;
    std::size_t triangleCount() const;

    // Every node's pose at rest, then with an animation at a time (seconds
    // since it started; a looping one wraps, another holds its last key).
    std::vector<Pose> restPoses() const;
    void applyAnimation(const Animation& animation, double time, std::vector<Pose>& poses) const;
};

using ModelRef = std::shared_ptr<const Model>;

// Reads a .glb file; `shown` is the name messages give it. Throws ModelError.
ModelRef loadModel(const std::filesystem::path& file, const std::string& shown);

// Models by their path under a content folder, each read once. A file that
// fails is remembered with its error, which every later get() throws again.
class ModelLibrary {
public:
    explicit ModelLibrary(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}
    ModelRef get(const std::string& relative);

private:
    std::filesystem::path contentDir_;
    std::mutex mutex_;
    std::map<std::string, ModelRef, std::less<>> loaded_;
    std::map<std::string, std::string, std::less<>> failed_;
};

}  // namespace bw::models
