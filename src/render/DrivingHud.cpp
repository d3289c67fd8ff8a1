// Reading and drawing the driving read-outs.
#include "render/DrivingHud.h"

#include "platform/services/MeshRenderer.h"
#include "platform/store/PreferenceStore.h"
#include "platform/vehicle/VehicleController.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace bw::render {

namespace {

// A stop bay: a renderer drawing the bay model, or one of the bay markings.
bool isBay(const MeshRenderer& mesh)
{
    // The model name alone is enough here; the material is looked at only for other models, and a
    // renderer without a material then fails the test instead of being dereferenced.
    if (mesh.model == "models/parking.glb") return true;
    return mesh.material && mesh.material->name() == "Parking_Mark";
}

}  // namespace

HudReadout readHud(const World& world, const PreferenceStore* store)
{
    HudReadout hud;
    const VehicleController* bus = nullptr;
    // The loop does not stop at the first match, so with several vehicles showing their controls
    // the last one found is used.
    for (const VehicleController* v : world.findObjectsOfType<VehicleController>())
        if (v->enabled() && v->controlsShown()) bus = v;
    if (bus == nullptr) return hud;
    hud.shown = true;
    // Reversing gives a negative speed, and the read-out shows its size without the sign.
    hud.speedKmh = std::abs(bus->speedKmh());
    hud.cash = store != nullptr ? store->getInt("Total_Cash", 0) : 0;
    const Vec3 at = bus->gameObject().position();
    const Vec3 ahead = bus->gameObject().forward();
    // Bays compete by rank, not by plain distance. One more than 6 units back along the forward
    // vector has a million added, so a bay 900 m ahead (900) beats one 20 m behind (1000020).
    // Among bays behind, the nearest still wins.
    double best = 1e30;
    for (const MeshRenderer* mesh : world.findObjectsOfType<MeshRenderer>()) {
        if (!mesh->enabled() || !isBay(*mesh)) continue;
        const Vec3 p = mesh->gameObject().position();
        const double d = distance(p, at);
        // Bays ahead come first; one behind counts only when none lies ahead.
        const double rank = (p - at).dot(ahead) > -6 ? d : d + 1e6;
        if (rank < best) {
            best = rank;
            hud.hasStop = true;
            // The real distance is kept, not the rank, so the added million cannot reach the
            // screen.
            hud.stopMetres = d;
            hud.stop = p;
        }
    }
    return hud;
}

void drawHud(const HudReadout& hud, const SceneView& view, ImFont* font, int width, int height)
{
    if (!hud.shown || width <= 0 || height <= 0) return;
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    // A screen 720 pixels high gives 1 and one 1080 high gives 1.5; at 432 or less the scale stays
    // at 0.6 to keep the text readable.
    const float scale = std::max(0.6f, static_cast<float>(height) / 720.f);
    const float size = 22 * scale;
    std::string text = fmt::format("{:.0f} km/h     $ {}", hud.speedKmh, hud.cash);
    if (hud.hasStop) text += fmt::format("     Stop {:.0f} m", hud.stopMetres);
    const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, text.c_str());
    const float pad = 8 * scale;
    const ImVec2 at{(width - extent.x) / 2, 12 * scale};
    draw->AddRectFilled({at.x - pad, at.y - pad / 2}, {at.x + extent.x + pad, at.y + extent.y + pad / 2},
                        IM_COL32(10, 20, 35, 150), 6 * scale);
    draw->AddText(font, size, at, IM_COL32(255, 255, 255, 235), text.c_str());
    // The text needs no camera, but the arrow does, as it is worked out from the view and
    // projection matrices.
    if (!hud.hasStop || !view.hasCamera) return;

    // Where the bay shows on screen; off screen (or behind), an arrow at the edge points to it.
    const Mat4 vp = multiply(view.projection, view.view);
    const Vec3 p = hud.stop + Vec3{0, 1, 0};
    const double cx = vp[0] * p.x + vp[4] * p.y + vp[8] * p.z + vp[12];
    const double cy = vp[1] * p.x + vp[5] * p.y + vp[9] * p.z + vp[13];
    const double cw = vp[3] * p.x + vp[7] * p.y + vp[11] * p.z + vp[15];
    // A bay in the outer 5 percent of the screen still counts as off screen. Testing cw first also
    // keeps the divisions away from zero.
    const bool onScreen = cw > 0 && std::abs(cx / cw) < 0.95 && std::abs(cy / cw) < 0.95;
    if (onScreen) return;
    double dx = cx, dy = -cy;  // screen space, y down
    if (cw < 0) {
        dx = -dx;
        dy = -dy;
    }
    const double len = std::hypot(dx, dy);
    // With no sideways or vertical offset there is no direction to normalise, and dividing would
    // give NaN coordinates.
    if (len < 1e-9) return;
    dx /= len;
    dy /= len;
    const double margin = 48 * scale;
    const double hx = width / 2.0 - margin, hy = height / 2.0 - margin;
    // The distance from the centre to the nearer edge along the direction. At 1280x720 hx is 592
    // and hy 312; for (0.8, 0.6) the candidates are 740 and 520, so t is 520 and the tip lands at
    // (1056, 672). An axis with almost no movement gets 1e9 and so loses the min.
    const double t = std::min(std::abs(dx) > 1e-9 ? hx / std::abs(dx) : 1e9, std::abs(dy) > 1e-9 ? hy / std::abs(dy) : 1e9);
    const ImVec2 tip{static_cast<float>(width / 2.0 + dx * t), static_cast<float>(height / 2.0 + dy * t)};
    const float a = 26 * scale, b = 14 * scale;
    // The base lies behind the tip along the direction, and side is the perpendicular that spreads
    // its two corners.
    const ImVec2 back{tip.x - static_cast<float>(dx) * a, tip.y - static_cast<float>(dy) * a};
    const ImVec2 side{static_cast<float>(-dy) * b, static_cast<float>(dx) * b};
    draw->AddTriangleFilled(tip, {back.x + side.x, back.y + side.y}, {back.x - side.x, back.y - side.y},
                            IM_COL32(255, 200, 40, 230));
    draw->AddTriangle(tip, {back.x + side.x, back.y + side.y}, {back.x - side.x, back.y - side.y},
                      IM_COL32(20, 20, 20, 200), 2 * scale);
}

}  // namespace bw::render
