#pragma once
// A button and the calls wired to it.
//
// In a scene file:
//   "onClick": [ {"target": "Canvas/Menu", "script": "MainMenu", "op": "LevelSelection", "arg": 2},
//                {"target": "#x", "script": "Privacy", "op": "LoadGame"} ]
// "arg" is optional: an integer or a text, matching what the operation takes.
#include "platform/runtime/Binding.h"

namespace bw {

// One wired call: target script, operation, optional argument.
struct ButtonCall {
    CompRef<Component> target;  // the script component on the target object
    const OpBinding* op = nullptr;
    OpArg arg;

    ObjRef object() const { return target.object(); }  // shown in state dumps
};

class Button : public Component {
public:
    bool interactable = true;
    List<ButtonCall> onClick;

    // Presses as a player would: does nothing unless the button is active in the scene, enabled and
    // interactable; runs every wired call in order, each guarded (World::guard: an exception is
    // logged naming the script, object and operation, and the next call still runs). Returns whether it ran.
    bool press();

    static void bind(Binder<Button>& b);
};

// Reads one wired call, resolving the target through the loader. Every
// fault (no such object, the object lacks the script, no such operation,
// the argument does not fit it) is a BindError saying which.
template <>
struct FieldTraits<ButtonCall> {
    static std::string kind() { return "call"; }
    static void read(ButtonCall& out, const json& j, LoadContext& ctx);
    static FieldValue get(const ButtonCall& call) { return call.object(); }
};

}  // namespace bw
