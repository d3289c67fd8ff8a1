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

    // Clears the viewport to the sky and draws the view's meshes.
    void draw(const SceneView& view, int width, int height);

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
    void upload(MeshBuffers& mesh, const std::vector<MeshInstance>& instances);
    MeshBuffers& buffersOf(const DrawBatch& batch);
    unsigned textureOf(const DrawBatch& batch);
    void drawShadowMap(const SceneView& view, const Mat4& lightViewProj);
    static Mat4 fitShadowBox(const SceneView& view);
    void drawSky(const SceneView& view);
    // The shaded pass's program with these features (the k...Bit flags), compiled on first use.
    unsigned programFor(int bits);
    static constexpr int kShadowsBit = 1, kPointsBit = 2, kFogBit = 4, kSpecularBit = 8;
    static MeshBuffers makeBuffers(const void* vertices, std::size_t count, const std::vector<unsigned>& indices);

    TextureCache& textures_;
    std::array<MeshBuffers, kShapeCount> meshes_{};
    std::map<std::tuple<const models::Model*, int, int>, MeshBuffers> modelMeshes_;
    std::map<std::pair<const models::Model*, int>, unsigned> modelImages_;
    Stats stats_;
    std::map<int, unsigned> programs_;
    unsigned shadowProgram_ = 0, skyProgram_ = 0, skyVao_ = 0;
    unsigned shadowFbo_ = 0, shadowTexture_ = 0;
};

}  // namespace bw::render
