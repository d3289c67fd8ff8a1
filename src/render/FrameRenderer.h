#pragma once
// One drawn frame of a world in a GlWindow: the 3D view of the live camera,
// the canvases over it, the ads over those, and the developer overlay when
// it is open. Owns the Dear ImGui context and every GL resource it made.
#include "screen/AdsOverlay.h"
#include "render/DevOverlay.h"
#include "render/GlWindow.h"

#include <filesystem>
#include <functional>
#include <memory>

union SDL_Event;
struct ImFont;

namespace bw {
class PreferenceStore;
}

namespace bw::render {

class SceneRenderer;
class TextureCache;
class UiPainter;

class FrameRenderer {
public:
    // Throws screen::RenderError when the interface font or the shaders cannot be loaded.
    explicit FrameRenderer(GlWindow& window);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Hands an event to the developer overlay and the window's panels; true
    // when they take it (the pointer is over them, or it is typing).
    bool overlayEvent(const SDL_Event& event);

    // panels draws the window's own panels over the game; true when it drew any.
    void draw(World& world, const PreferenceStore* store, bool devOverlay, const FrameStats& stats,
              const std::function<bool(int width, int height)>& panels = {});
    int meshesDrawn() const { return meshesDrawn_; }
    // The 3D view's multisampling: -1 takes the quality preset's samples on
    // a GL drawn in hardware and none on a software renderer, where each
    // sample costs the processor; else 0 (off), 2, 4 or 8 samples.
    void setAntiAliasing(int samples) { antiAliasing_ = samples; }
    // The samples the last 3D view was drawn with (0: none), and whether the GL draws in software.
    int samplesDrawn() const;
    bool softwareGl() const { return softwareGl_; }
    // Triangles and draw calls of the last 3D view (its shadow pass included).
    long long trianglesDrawn() const;
    int drawCalls() const;

private:
    void drawSaveNotice(World& world, const PreferenceStore& store, int width);

    GlWindow& window_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiPainter> painter_;
    screen::AdsOverlay ads_;
    ImFont* font_ = nullptr;
    int meshesDrawn_ = 0;
    int antiAliasing_ = -1;
    bool softwareGl_ = false;
    bool overlayShown_ = false;
    double noticeUntil_ = -1;  // device time the save notice goes at; -1 until it has been shown
    bool panelsShown_ = false;
};

// Where a drawn frame's time goes, for the render benchmark: while profiling
// is on, each drawn frame waits for the GL between its parts (which costs a
// little) and notes each part's wall time and the scene's counts.
struct FrameProfile {
    double gatherMs = 0, shadowMs = 0, sceneMs = 0, interfaceMs = 0;
    long long triangles = 0;
    int drawCalls = 0, instances = 0;
};
void setFrameProfiling(bool on);
const FrameProfile& lastFrameProfile();

// Writes the pixels as a PNG, whole or not at all; a screen::RenderError names the
// file and the reason when it cannot be written.
void writePng(const std::filesystem::path& file, const screen::Pixels& pixels);

}  // namespace bw::render
