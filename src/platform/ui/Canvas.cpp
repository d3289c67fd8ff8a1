// The canvas's fields for scene files.
#include "platform/ui/Canvas.h"

namespace bw {

void Canvas::bind(Binder<Canvas>& b)
{
    b.field("renderMode", &Canvas::renderMode).field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace bw
