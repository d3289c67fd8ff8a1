#pragma once
// The root of an interface: everything with a RectTransform below it is laid out on it.
#include "platform/services/NamedEnum.h"

namespace bw {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

template <>
struct EnumNames<RenderMode> {
    static constexpr const char* kind = "render mode";
    static constexpr std::array<std::string_view, 3> names{"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
};
template <>
struct FieldTraits<RenderMode> : NamedEnumTraits<RenderMode> {};

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;  // higher canvases are drawn over lower ones

    static void bind(Binder<Canvas>& b);
};

}  // namespace bw
