// The text's fields for scene files.
#include "platform/ui/Text.h"

namespace bw {

void Text::bind(Binder<Text>& b)
{
    b.field("text", &Text::text_)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field("label", &Text::label);
}

}  // namespace bw
