#pragma once
// A line or block of text drawn on a canvas.
#include "platform/services/NamedEnum.h"

#include <string>

namespace bw {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

template <>
struct EnumNames<TextAnchor> {
    static constexpr const char* kind = "text alignment";
    // Kept in the same order as the enumerators of TextAnchor.
    static constexpr std::array<std::string_view, 9> names{"UpperLeft",   "UpperCenter", "UpperRight",
                                                           "MiddleLeft",  "MiddleCenter", "MiddleRight",
                                                           "LowerLeft",   "LowerCenter", "LowerRight"};
};
template <>
struct FieldTraits<TextAnchor> : NamedEnumTraits<TextAnchor> {};

class Text : public Component {
public:
    int fontSize = 14;
    Color color{0.2, 0.2, 0.2, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Drawn before the text ("Total cash" before "500"), so a bare number a
    // script writes says what it is; the text itself stays as written.
    std::string label;

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    // What the screen shows: the label, if any, then the text.
    std::string shown() const { return label.empty() ? text_ : label + ": " + text_; }

    static void bind(Binder<Text>& b);

private:
    std::string text_;
};

}  // namespace bw
