#pragma once
// Checked access to a component of a scene object: a missing object or a
// missing component throws MissingReference, like any other broken
// reference, so callers stop where a catch-all would.
#include "platform/runtime/Script.h"

#include <string>

namespace bw {

template <typename T>
T& componentOf(ObjRef object, const char* what)
{
    T* c = object->getComponent<T>();  // throws when the object is gone
    if (c == nullptr) throw MissingReference("'" + object->path() + "' has no " + what);
    return *c;
}

// The component of a registered class on object, found by the class's name;
// null when the object carries none (a behaviour a later build adds).
inline Component* componentNamed(ObjRef object, const std::string& typeName)
{
    for (const auto& c : object->components())
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

}  // namespace bw
