#pragma once
// Draws a SceneView with OpenGL 3.3 core: one instanced draw per shape and
// texture, lit by the sun (with a shadow map when it casts shadows) and the
// ambient sky, fogged, over the sky colour. Needs a current GL context.
#include "render/SceneView.h"
#include "render/TextureCache.h"

#include <array>
#include <map>
#include <tuple>
#include <utility>

namespace bw::render {

// While on, the shadow pass waits for the GL at its end and notes its time.
void setShadowProfiling(bool on);

class SceneRenderer {
public:
    explicit SceneRenderer(TextureCache& textures);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears the viewport to the sky and draws the view's meshes into the
    // bound framebuffer; with samples above 1, through a multisampled target
    // of that many samples (as many as the GL allows), resolved into it.
    void draw(const SceneView& view, int width, int height, int samples = 0);
    // The samples of the last draw: 0 when it drew straight into the framebuffer.
    int samples() const { return target_.samples; }

    // What the last draw sent: triangles and draw calls (the shadow pass's included).
    struct Stats {
        long long triangles = 0;
        int drawCalls = 0;
        double shadowMs = 0;  // measured while shadow profiling is on
    };
    Stats lastStats() const { return stats_; }

private:
    struct MeshBuffers {
        unsigned vao = 0, vertices = 0, indices = 0, instances = 0;
        int indexCount = 0;
        std::size_t instanceCapacity = 0;
    };
    void drawScene(const SceneView& view, int width, int height);
    void upload(MeshBuffers& mesh, const std::vector<MeshInstance>& instances);
    MeshBuffers& buffersOf(const DrawBatch& batch);
    unsigned textureOf(const DrawBatch& batch);
    void makeShadowMap();
    void drawShadowMap(const SceneView& view, const Mat4& lightViewProj);
    static Mat4 fitShadowBox(const SceneView& view);
    void drawSky(const SceneView& view);
    // The shaded pass's program with these features (the k...Bit flags), compiled on first use.
    unsigned programFor(int bits);
    static constexpr int kShadowsBit = 1, kPointsBit = 2, kFogBit = 4, kSpecularBit = 8;
    // The multisampled target, made again when the size or the samples change.
    struct Target {
        unsigned fbo = 0, colour = 0, depth = 0;
        int width = 0, height = 0, samples = 0;
    };
    void prepareTarget(int width, int height, int samples);
    static MeshBuffers makeBuffers(const void* vertices, std::size_t count, const std::vector<unsigned>& indices);

    TextureCache& textures_;
    std::array<MeshBuffers, kShapeCount> meshes_{};
    std::map<std::tuple<const models::Model*, int, int>, MeshBuffers> modelMeshes_;
    std::map<std::pair<const models::Model*, int>, unsigned> modelImages_;
    Stats stats_;
    std::map<int, unsigned> programs_;
    unsigned shadowProgram_ = 0, skyProgram_ = 0, skyVao_ = 0;
    unsigned shadowFbo_ = 0, shadowTexture_ = 0;
    Target target_;
    int maxSamples_ = 0;
    unsigned drawFbo_ = 0;  // the framebuffer the frame goes to, which the shadow pass returns to
};

}  // namespace bw::render
