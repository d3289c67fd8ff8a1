#pragma once
// Flat geometry of the interface: points and sizes, rectangles, and the
// screen a canvas is laid out on.
//
// Screen coordinates are pixels from the bottom-left corner, y up. Canvas
// units are pixels divided by the canvas's scale factor.
#include "platform/runtime/Binding.h"

namespace bw {

struct UiVec2 {
    double x = 0, y = 0;
    constexpr bool operator==(const UiVec2&) const = default;
};

struct UiRect {
    double x = 0, y = 0;  // bottom-left corner
    double width = 0, height = 0;

    // Edges count as inside.
    constexpr bool contains(double px, double py) const
    {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    }
    constexpr bool operator==(const UiRect&) const = default;
};

// The screen a canvas is drawn on: its size in pixels and the canvas's scale factor.
struct CanvasSpace {
    double width = 0;
    double height = 0;
    double scale = 1;
};

// A scene file writes [x, y]; tests see it as a vector with z = 0.
template <>
struct FieldTraits<UiVec2> {
    static std::string kind() { return "2d vector"; }
    static void read(UiVec2& out, const json& j, LoadContext&)
    {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            throwFieldType("a 2d vector [x, y]", j);
        out = {j[0].get<double>(), j[1].get<double>()};
    }
    static FieldValue get(const UiVec2& v) { return Vec3{v.x, v.y, 0}; }
};

}  // namespace bw
