#pragma once
// What the 3D view of a world shows this frame, gathered without touching GL:
// the live camera's matrices, the sun, ambient light, fog, the sky colour,
// and every shown mesh renderer as an instance of its shape, grouped by
// shape and texture so each group is one instanced draw.
#include "platform/models/Model.h"
#include "platform/runtime/World.h"
#include "platform/services/Assets.h"
#include "render/Shapes.h"

#include <array>
#include <vector>

namespace bw {
class Camera;
}

namespace bw::render {

// Column-major, as GL reads it.
using Mat4 = std::array<float, 16>;

Mat4 identityMatrix();
Mat4 multiply(const Mat4& a, const Mat4& b);
// Maps the world (x right, y up, z forward) into a GL eye space looking down
// its -z from `eye` along `forward`.
Mat4 lookAlong(const Vec3& eye, const Vec3& forward, const Vec3& up);
Mat4 perspective(double fovYDegrees, double aspect, double nearPlane, double farPlane);
Mat4 orthographic(double halfWidth, double halfHeight, double nearPlane, double farPlane);

// The sRGB curve both ways, for one channel from 0 to 1. The content's
// colours are sRGB; the view holds linear light, which the shaders light,
// fog and blend, and encode to sRGB once, as they write each pixel.
double linearFromSrgb(double v);
double srgbFromLinear(double v);

struct MeshInstance {
    float model[16];     // unit shape to world
    float color[4];      // linear light (alpha as is): the renderer's colour times its material's
    float normalFix[3];  // 1 / scale^2 per axis, to turn normals through a scaled model
};

struct DrawBatch {
    Shape shape = Shape::Box;
    TextureRef texture;  // null: untextured (or the model's own image)
    // A model's primitive, drawn instead of the shape when set.
    const models::Model* model = nullptr;
    int mesh = -1, primitive = -1;
    int image = -1;      // the model's own image, when no texture is set
    bool flipV = false;  // a texture file's rows start at the bottom
    float specular = 0;  // from the material's metallic and roughness
    float shininess = 16;
    float emissive[3] = {0, 0, 0};
    // Ground-like meshes (planes, and boxes far wider than tall): they take
    // shadows but cast none, and are drawn after the rest, so what stands on
    // them hides their pixels before they are shaded.
    bool flat = false;
    bool blend = false;  // see-through (rain, glass walls): drawn last, over everything, writing no depth
    std::vector<MeshInstance> instances;
};

struct SceneView {
    bool hasCamera = false;
    Vec3 eye;
    Vec3 forward{0, 0, 1};
    Vec3 up{0, 1, 0};
    double fovY = 60, aspect = 1, nearPlane = 0.3, farPlane = 1000;
    Mat4 view = identityMatrix();
    Mat4 projection = identityMatrix();
    // Colours below are linear light.
    Color sky{0.03, 0.07, 0.19, 1};  // the clear colour: the sky material's, else the camera's background

    bool sunOn = false;
    Vec3 sunDirection{0, -1, 0};  // where the sunlight travels
    Color sunColor{1, 1, 1, 1};   // colour times intensity
    bool shadows = false;         // the sun casts shadows and the quality preset allows them
    Color ambient{0.21, 0.23, 0.26, 1};  // ambient sky colour times intensity

    // Up to kMaxPointLights point lights, the nearest to the eye first.
    static constexpr int kMaxPointLights = 4;
    struct PointLight {
        Vec3 position;
        Color color;  // colour times intensity
        double range = 10;
    };
    std::vector<PointLight> pointLights;

    bool fog = false;
    double fogDensity = 0;
    Color fogColor;

    std::vector<DrawBatch> batches;
    int instanceCount = 0;

    // Raindrops on the live camera's lens while its RainDropEffect is on:
    // centre in screen units (0 to 1 across and down), radius as a share of
    // the screen height, opacity 0 to 1 (the effect's strength, fading out
    // at the end of each drop's life).
    struct LensDrop {
        double x, y, radius, opacity;
    };
    std::vector<LensDrop> lensDrops;
};

// The camera switched on last among the active, enabled ones, or null.
const Camera* liveCamera(const World& world);

// Gathers what the world's live camera sees on a screen of this aspect ratio
// (width over height): the meshes whose bounding sphere is inside the view.
// Renderers whose shape is not known are skipped, and so are those whose
// model cannot be read or has no node of the name given (one error line
// each, naming the object and the file). Batches come in drawing
// order: the standing ones first, the flat ones after. A mesh on an object
// walking a path (a PathFollower under way) bobs with its steps.
SceneView gatherScene(const World& world, double aspect);

// The models of a content folder, read once each for the process.
models::ModelLibrary& modelLibrary(const std::filesystem::path& contentDir);

}  // namespace bw::render
