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

private:
    GlWindow& window_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiPainter> painter_;
    screen::AdsOverlay ads_;
    int meshesDrawn_ = 0;
    bool overlayShown_ = false;
    bool panelsShown_ = false;
};

// Writes the pixels as a PNG; false when the file cannot be written.
bool writePng(const std::filesystem::path& file, const screen::Pixels& pixels);

}  // namespace bw::render
