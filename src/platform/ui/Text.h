/*
 * Holds a string with its font size, colour and alignment, and gives the nine alignments names for
 * use in scene files. Code reads and replaces the private string through text() and setText(),
 * while bind exposes it to scene files beside the public fields.
 */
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

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    static void bind(Binder<Text>& b);

private:
    std::string text_;
};

}  // namespace bw
