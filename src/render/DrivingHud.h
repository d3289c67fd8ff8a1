#pragma once
// The driving screen's own read-outs, small and at the top between the
// design's panels: the bus's speed, the player's cash, and the distance to
// the next stop bay, with an arrow at the screen's edge pointing to the bay
// while it is off screen. Shown only while a bus's driving controls show.
// Needs the ImGui frame begun.
#include "platform/runtime/World.h"
#include "render/SceneView.h"

struct ImFont;

namespace bw {
class PreferenceStore;
}

namespace bw::render {

struct HudReadout {
    bool shown = false;
    double speedKmh = 0;
    int cash = 0;
    bool hasStop = false;
    double stopMetres = 0;
    Vec3 stop;  // the bay's centre
};

// What the read-outs say for this world now.
HudReadout readHud(const World& world, const PreferenceStore* store);

void drawHud(const HudReadout& hud, const SceneView& view, ImFont* font, int width, int height);

}  // namespace bw::render
