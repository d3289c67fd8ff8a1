#pragma once
// Draws the laid-out canvases and the ads into Dear ImGui's background draw
// list: images (tinted, textured, filled to their fill amount), buttons
// (a plate, dimmed when not interactable), sliders as bars, and texts in the
// interface font at the canvas's scale. Needs the ImGui frame begun.
#include "screen/AdsOverlay.h"
#include "render/TextureCache.h"
#include "screen/UiLayout.h"

struct ImFont;

namespace bw::render {

class UiPainter {
public:
    // font: the atlas font texts are drawn in, at any size.
    UiPainter(TextureCache& textures, ImFont* font) : textures_(textures), font_(font) {}

    void paint(const std::vector<screen::UiItem>& items, double screenWidth, double screenHeight);
    void paintAds(const std::vector<screen::BannerBox>& banners, const std::optional<screen::FullScreenAdView>& ad, double screenWidth,
                  double screenHeight);

private:
    TextureCache& textures_;
    ImFont* font_;
};

// The TrueType font the interface is drawn in.
const char* interfaceFontFile();

}  // namespace bw::render
