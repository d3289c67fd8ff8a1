#pragma once
// A light in the scene; switched on and off with setEnabled.
#include "platform/services/NamedEnum.h"

namespace bw {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

template <>
struct EnumNames<LightType> {
    static constexpr const char* kind = "light type";
    static constexpr std::array<std::string_view, 3> names{"Directional", "Point", "Spot"};
};
template <>
struct FieldTraits<LightType> : NamedEnumTraits<LightType> {};
template <>
struct EnumNames<LightShadows> {
    static constexpr const char* kind = "shadow mode";
    static constexpr std::array<std::string_view, 3> names{"None", "Hard", "Soft"};
};
template <>
struct FieldTraits<LightShadows> : NamedEnumTraits<LightShadows> {};

class Light : public Component {
public:
    LightType type = LightType::Directional;
    double intensity = 1;
    Color color;
    LightShadows shadows = LightShadows::None;
    double range = 10;  // metres, for point and spot lights

    static void bind(Binder<Light>& b);
};

}  // namespace bw
