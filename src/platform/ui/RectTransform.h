#pragma once
// Where an interface element sits: a rectangle placed relative to its
// parent's rectangle, or to the whole canvas when the parent has none or is
// the canvas itself.
#include "platform/ui/UiGeometry.h"

namespace bw {

class RectTransform : public Component {
public:
    UiVec2 anchor{0.5, 0.5};  // point of the parent's rectangle measured from: (0, 0) bottom-left, (1, 1) top-right
    UiVec2 pivot{0.5, 0.5};   // point of this rectangle placed at the anchored position
    UiVec2 anchoredPosition;  // canvas units from the anchor to the pivot
    UiVec2 size{100, 100};    // canvas units

    // The rectangle in canvas units, and in screen pixels. An object that
    // carries a Canvas covers the whole canvas.
    UiRect canvasRect(const CanvasSpace& space) const;
    UiRect screenRect(const CanvasSpace& space) const;
    // Whether a point in screen pixels falls on the rectangle.
    bool contains(double screenX, double screenY, const CanvasSpace& space) const;

    static void bind(Binder<RectTransform>& b);
};

}  // namespace bw
