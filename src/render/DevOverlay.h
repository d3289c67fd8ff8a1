#pragma once
// The developer overlay (F1): frame time, the scene tree with each object's
// active state and components, and the saved preferences. Drawn with Dear
// ImGui inside the frame.
#include "platform/runtime/World.h"

namespace bw {
class PreferenceStore;
}

namespace bw::render {

struct FrameStats {
    double frameMs = 0;   // wall time of the last frame, drawing included
    double drawMs = 0;    // of that, drawing
    int meshes = 0;       // mesh instances drawn
    std::string scene;
};

void drawDevOverlay(const World& world, const PreferenceStore* store, const FrameStats& stats);

}  // namespace bw::render
