// Placing an element's rectangle within its parent's, or the whole canvas.
#include "platform/ui/RectTransform.h"

#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"

namespace bw {

namespace {

UiRect wholeCanvas(const CanvasSpace& space)
{
    // Dividing turns pixels into canvas units: a 1600x1200 screen at scale 2 is an 800x600 canvas.
    const double scale = space.scale > 0 ? space.scale : 1;
    return {0, 0, space.width / scale, space.height / scale};
}

}  // namespace

UiRect RectTransform::canvasRect(const CanvasSpace& space) const
{
    const GameObject& self = gameObject();
    // Ends the recursion at a canvas, whose own anchor, pivot, position and size are ignored.
    if (self.getComponent<Canvas>() != nullptr) return wholeCanvas(space);
    const GameObject* parent = self.parent().tryGet();
    // Only the direct parent counts: if it has no RectTransform, the element is laid out on the
    // whole canvas even when a grandparent has one.
    const RectTransform* parentRect = parent != nullptr ? parent->getComponent<RectTransform>() : nullptr;
    const UiRect area = parentRect != nullptr ? parentRect->canvasRect(space) : wholeCanvas(space);
    // With the default fields in an 800x600 area the pivot falls at (400, 300), and the 100x100
    // rectangle starts at (350, 250).
    const double pivotX = area.x + anchor.x * area.width + anchoredPosition.x;
    const double pivotY = area.y + anchor.y * area.height + anchoredPosition.y;
    return {pivotX - pivot.x * size.x, pivotY - pivot.y * size.y, size.x, size.y};
}

UiRect RectTransform::screenRect(const CanvasSpace& space) const
{
    const UiRect r = canvasRect(space);
    // Must match the fallback in wholeCanvas, or converting to units and back would not give the
    // same pixels.
    const double s = space.scale > 0 ? space.scale : 1;
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

bool RectTransform::contains(double screenX, double screenY, const CanvasSpace& space) const
{
    return screenRect(space).contains(screenX, screenY);
}

void RectTransform::bind(Binder<RectTransform>& b)
{
    b.field("anchor", &RectTransform::anchor)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("size", &RectTransform::size);
}

}  // namespace bw
