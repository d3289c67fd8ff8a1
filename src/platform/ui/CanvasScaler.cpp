// The scale factor for a screen size, and the canvas space an object is laid
// out in.
#include "platform/ui/CanvasScaler.h"

#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace bw {

double CanvasScaler::scaleFactor(double screenWidth, double screenHeight) const
{
    const UiVec2 ref = referenceResolution;
    // Written as a negated "all above 0" so that NaN, which fails every comparison, also gives 1;
    // past this line the divisions and logarithms have positive operands.
    if (!(screenWidth > 0 && screenHeight > 0 && ref.x > 0 && ref.y > 0)) return 1;
    const double byWidth = screenWidth / ref.x;
    const double byHeight = screenHeight / ref.y;
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(byWidth, byHeight);
    case ScreenMatchMode::Shrink: return std::max(byWidth, byHeight);
    case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // std::clamp would pass NaN through, so it is replaced by 0, which follows the width.
    const double match = std::isnan(matchWidthOrHeight) ? 0.0 : std::clamp(matchWidthOrHeight, 0.0, 1.0);
    // Equals byWidth^(1 - match) * byHeight^match. A 1600x600 screen with an 800x600 reference has
    // factors 2 and 1; match 0.5 gives about 1.414, not the 1.5 of a plain average.
    return std::exp2(std::lerp(std::log2(byWidth), std::log2(byHeight), match));
}

void CanvasScaler::onEnable()
{
    if (!(referenceResolution.x > 0 && referenceResolution.y > 0))
        log().errorf("CanvasScaler on '{}': reference resolution {}x{} is not valid; the canvas is not scaled",
                     gameObject().path(), referenceResolution.x, referenceResolution.y);
}

void CanvasScaler::bind(Binder<CanvasScaler>& b)
{
    b.field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

CanvasSpace canvasSpaceOf(const GameObject& object, double screenWidth, double screenHeight)
{
    for (const GameObject* o = &object; o != nullptr; o = o->parent().tryGet()) {
        if (o->getComponent<Canvas>() == nullptr) continue;
        // The nearest Canvas settles the result: without a scaler beside it the scale is 1, and
        // scalers further up are not consulted.
        if (const auto* scaler = o->getComponent<CanvasScaler>()) return scaler->space(screenWidth, screenHeight);
        break;
    }
    return {screenWidth, screenHeight, 1};
}

}  // namespace bw
