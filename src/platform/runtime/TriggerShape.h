#pragma once
// What a trigger hook is told about the other side: the shape it met, a
// component of the other object, whose tag and name scripts read. The
// physics module's colliders are trigger shapes; the runtime only delivers.
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"

#include <string>
#include <string_view>

namespace bw {

class TriggerShape : public Component {
public:
    // The tag of the shape's object, as trigger handlers read it.
    const std::string& tag() const { return gameObject().tag(); }
    bool compareTag(std::string_view tag) const { return gameObject().compareTag(tag); }
};

}  // namespace bw
