// Pressing a button and running the calls wired to it, in order.
#include "platform/ui/Button.h"

#include "platform/runtime/World.h"
#include "platform/services/Audio.h"

#include <climits>
#include <vector>

namespace bw {

// Wiring is resolved when it is read from JSON: FieldTraits<ButtonCall>::read turns names into a
// component reference, an operation and an argument, and throws BindError for wiring that does not
// fit. A press therefore looks nothing up by name, and a call whose target has since gone is
// logged and skipped while the rest still run. The result says whether the button accepted the
// press, not whether its calls succeeded.
bool Button::press()
{
    if (!isActiveAndEnabled() || !interactable) return false;
    if (Audio* sound = world().system<Audio>()) sound->notePress();
    // A copy: a call may rewire this button.
    const std::vector<ButtonCall> calls = onClick.items();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const ButtonCall& call = calls[i];
        // Resolved just before its own call, because an earlier call in the list may have removed
        // this target.
        Component* target = call.target.tryGet();
        if (target == nullptr || call.op == nullptr) {
            log().errorf("Button on '{}': onClick[{}] {}", gameObject().path(), i,
                         call.op == nullptr ? "has no operation" : "calls a script that is gone");
            continue;
        }
        world().guard(*target, call.op->name, [&] { call.op->call(*target, call.arg); });
    }
    return true;
}

void Button::bind(Binder<Button>& b)
{
    b.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

namespace {

// The reference returned points into j, so j must outlive it.
const std::string& requiredText(const json& j, const char* key)
{
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        throw BindError(std::string("a call needs \"") + key + "\" as a non-empty text");
    return it->get_ref<const std::string&>();
}

OpArg readArg(const json& j)
{
    const auto it = j.find("arg");
    // An absent "arg" and an explicit null both mean a call without argument.
    if (it == j.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) {
        // Each sign is compared in its own 64-bit type. Read as signed, 18446744073709551615 would
        // become -1 and pass the range check.
        const bool fits = it->is_number_unsigned()
                              ? it->get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX)
                              : it->get<long long>() >= INT_MIN && it->get<long long>() <= INT_MAX;
        if (!fits) throw BindError("\"arg\" " + it->dump() + " is out of range for an integer");
        return static_cast<int>(it->get<long long>());
    }
    throw BindError("\"arg\" must be an integer or a text, found " + jsonTypeName(*it) + " (" + it->dump() + ")");
}

ArgKind kindOf(const OpArg& arg)
{
    if (std::holds_alternative<int>(arg)) return ArgKind::Int;
    if (std::holds_alternative<std::string>(arg)) return ArgKind::Text;
    return ArgKind::None;
}

}  // namespace

void FieldTraits<ButtonCall>::read(ButtonCall& out, const json& j, LoadContext& ctx)
{
    if (!j.is_object()) throwFieldType("a call {\"target\", \"script\", \"op\", \"arg\"}", j);
    // A misspelt key such as "args" fails here instead of silently wiring the call without its
    // argument.
    for (const auto& [key, value] : j.items())
        if (key != "target" && key != "script" && key != "op" && key != "arg")
            throw BindError("unknown key '" + key + "' in a call (expected target, script, op, arg)");
    if (!j.contains("target")) throw BindError("a call needs \"target\"");
    const std::string& script = requiredText(j, "script");
    const std::string& opName = requiredText(j, "op");
    const OpArg arg = readArg(j);

    const ObjRef object = ctx.resolveObject(j["target"]);
    if (object.isNull()) throw BindError("a call's target is null");
    Component* component = nullptr;
    // The first component of that type wins, so a second one of the same script on the object
    // cannot be wired.
    for (const auto& c : object->components()) {
        if (c->typeName() == script) {
            component = c.get();
            break;
        }
    }
    if (component == nullptr) throw BindError("object '" + object->path() + "' has no " + script);

    const ComponentType& type = component->type();
    const ArgKind given = kindOf(arg);
    // The argument's kind is part of the lookup: "arg": "5" asks for an operation taking text,
    // "arg": 5 for one taking an integer.
    const OpBinding* op = type.findOp(opName, given);
    if (op == nullptr) {
        // Collects the kinds this name does accept; an empty list means the name itself is
        // unknown.
        std::string takes;
        for (const auto& o : type.ops) {
            if (o.name != opName) continue;
            if (!takes.empty()) takes += " or ";
            takes += describe(o.arg);
        }
        if (takes.empty()) throw BindError(script + " has no operation '" + opName + "'");
        throw BindError(script + "." + opName + " takes " + takes + ", the wiring gives " + describe(given));
    }
    // Assigned last, so a call that fails any check leaves out unchanged.
    out = ButtonCall{CompRef<Component>(component), op, arg};
}

}  // namespace bw
