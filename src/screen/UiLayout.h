#pragma once
// Where each shown interface element of a world's canvases lies on a screen
// of a given size, in drawing order (later items are drawn over earlier
// ones), and the button a click at a point presses.
//
// An element with a RectTransform is placed by it, measured from its
// parent's rectangle and scaled by the canvas scaler. One without is laid
// out for it, so a scene needs no hand-placed rectangles to be playable:
//   - a canvas covers the screen; a flat image directly under it is a backdrop
//     covering it too;
//   - inside a panel (an object that is neither a button nor a slider), texts
//     aligned to the top are stacked as title lines from the top, other texts
//     cover the panel and align in it, sliders are bars at the bottom, and
//     everything else (buttons, images, inner panels, laid out the same way
//     in their cells) fills a centred grid in between;
//   - inside a button or a slider, texts cover it and flat images are a badge
//     in its upper right corner.
// A text laid out this way that keeps the engine's default look (14 units,
// dark grey, upper left) is drawn in the layout's style instead: white,
// centred on its button at a size that fits it, or as a title line.
// Screen coordinates are pixels from the bottom-left corner, y up.
#include "platform/runtime/World.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiGeometry.h"

#include <optional>
#include <vector>

namespace bw {
class Button;
}

namespace bw::screen {

// How a text is drawn: its own look, or the layout's for an unstyled one.
struct TextLook {
    double size = 14;  // pixels
    Color color;
    TextAnchor alignment = TextAnchor::UpperLeft;
};

struct UiItem {
    const GameObject* object = nullptr;
    UiRect rect;       // screen pixels
    double scale = 1;  // the canvas's pixels per canvas unit
    int canvasOrder = 0;
    TextLook text;     // for an object with a Text
};

std::vector<UiItem> layoutCanvases(const World& world, double screenWidth, double screenHeight);

// The topmost active, interactable button whose rectangle holds the point, or null.
Button* buttonAt(const World& world, double screenWidth, double screenHeight, double x, double y);
// Presses it as a player's click does; false when no button is there.
bool clickAt(const World& world, double screenWidth, double screenHeight, double x, double y);
// The centre of an object's rectangle, when it is laid out on a canvas now.
std::optional<UiVec2> centreOf(const World& world, double screenWidth, double screenHeight, const GameObject& object);

}  // namespace bw::screen
