#pragma once
// Scales a canvas laid out for a reference resolution to the real screen.
#include "platform/services/NamedEnum.h"
#include "platform/ui/UiGeometry.h"

namespace bw {

enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

template <>
struct EnumNames<ScreenMatchMode> {
    static constexpr const char* kind = "screen match mode";
    static constexpr std::array<std::string_view, 3> names{"MatchWidthOrHeight", "Expand", "Shrink"};
};
template <>
struct FieldTraits<ScreenMatchMode> : NamedEnumTraits<ScreenMatchMode> {};

class CanvasScaler : public Component {
public:
    UiVec2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // With MatchWidthOrHeight: 0 follows the width, 1 the height, between
    // blends them (on a log scale, so 0.5 treats halving and doubling alike).
    double matchWidthOrHeight = 0;

    // Pixels per canvas unit on a screen of this size. Expand keeps the whole
    // reference area on screen, Shrink fills the screen with it. 1 when the
    // screen or the reference resolution is not above 0.
    double scaleFactor(double screenWidth, double screenHeight) const;
    CanvasSpace space(double screenWidth, double screenHeight) const
    {
        return {screenWidth, screenHeight, scaleFactor(screenWidth, screenHeight)};
    }

    void onEnable() override;  // reports a reference resolution that cannot be used
    static void bind(Binder<CanvasScaler>& b);
};

// The space of the canvas the object is laid out on: the nearest Canvas at
// or above it, scaled by that object's CanvasScaler when it has one.
CanvasSpace canvasSpaceOf(const GameObject& object, double screenWidth, double screenHeight);

}  // namespace bw
