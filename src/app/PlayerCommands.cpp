// Commands that act as the player: press, tap, call.
#include "app/SceneRef.h"
#include "app/ScenarioContext.h"
#include "app/ScenarioRegistry.h"
#include "platform/ui/Button.h"

#include <fmt/format.h>

namespace bw {

namespace {

// Peeks first because next() fails when no word is left, while a missing argument is allowed here.
// Quotes decide the type: 5 gives an integer and "5" gives a text. parseInteger yields a long
// long, so 3000000000 parses but is refused by the int range check.
std::optional<OpArg> readOpArg(TokenCursor& words)
{
    const Token* t = words.peek();
    if (t == nullptr) return std::nullopt;
    words.next("argument");
    if (t->quoted) return OpArg{t->text};
    const auto i = parseInteger(t->text);
    if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max())
        words.fail(fmt::format("expected an integer or a text in quotes as the argument, found '{}'", t->text));
    return OpArg{static_cast<int>(*i)};
}

// A quoted word is refused even if its text would parse, since quotes mark a text argument.
MemberName readOperation(TokenCursor& words)
{
    const Token& t = words.next("CLASS.OPERATION");
    auto name = t.quoted ? std::nullopt : MemberName::parse(t.text);
    if (!name) words.fail(fmt::format("expected CLASS.OPERATION, found '{}'", t.text));
    return *name;
}

// For messages: the operation alone without an argument, followed by (3) for the integer 3, or by
// ("red") for the text red.
std::string showCall(const MemberName& op, const std::optional<OpArg>& arg)
{
    if (!arg || std::holds_alternative<std::monostate>(*arg)) return op.text();
    if (const int* i = std::get_if<int>(&*arg)) return fmt::format("{}({})", op.text(), *i);
    return fmt::format("{}({})", op.text(), quote(std::get<std::string>(*arg)));
}

// Why a button cannot be pressed now, or "" when it can.
std::string whyNotPressable(const Button& button)
{
    const std::string path = button.gameObject().path();
    // The first obstacle found is the one reported, so a button that is both inactive and not
    // interactable is called inactive.
    if (!button.gameObject().activeInHierarchy()) return fmt::format("button '{}' is inactive", path);
    if (!button.enabled()) return fmt::format("button '{}' is disabled", path);
    if (!button.interactable) return fmt::format("button '{}' is not interactable", path);
    return {};
}

// The class name must match the target's own type name exactly. With no argument in the scenario,
// a call matches whatever argument it is wired with; with one, the wired argument must be equal,
// so the text "3" does not match the integer 3.
bool callsOperation(const ButtonCall& call, const MemberName& op, const std::optional<OpArg>& arg)
{
    const Component* target = call.target.tryGet();
    if (target == nullptr || call.op == nullptr) return false;
    if (target->typeName() != op.className || call.op->name != op.member) return false;
    return !arg || call.arg == *arg;
}

void pressButton(Button& button)
{
    if (!button.press()) ScenarioContext::fail(fmt::format("button '{}' did not respond", button.gameObject().path()));
}

// The words are read while the script is parsed, and the action keeps copies of them. When it
// runs, it looks through the buttons for those wired to the operation and presses just the first
// one that can be pressed.
Action parsePress(TokenCursor& words, const ScenarioRegistry&)
{
    const MemberName op = readOperation(words);
    const std::optional<OpArg> arg = readOpArg(words);
    return [op, arg](ScenarioContext& c) {
        std::string firstRefusal;
        for (Button* button : c.world().findObjectsOfType<Button>(true)) {
            bool wired = false;
            for (const ButtonCall& call : button->onClick) wired = wired || callsOperation(call, op, arg);
            if (!wired) continue;
            const std::string why = whyNotPressable(*button);
            if (why.empty()) return pressButton(*button);
            // Only the first refusal is kept, for the message. With an inactive button, a disabled
            // one and a usable one, the third is pressed and nothing fails; without the third, the
            // step fails and names the inactive one.
            if (firstRefusal.empty()) firstRefusal = why;
        }
        // fail() throws, so the line after this one is reached only when some button was wired but
        // refused.
        if (firstRefusal.empty()) ScenarioContext::fail(fmt::format("no button calls {}", showCall(op, arg)));
        ScenarioContext::fail(fmt::format("no button that calls {} can be pressed: {}", showCall(op, arg), firstRefusal));
    };
}

Action parseTap(TokenCursor& words, const ScenarioRegistry&)
{
    const SceneRef ref = SceneRef::read(words);
    return [ref](ScenarioContext& c) {
        const auto r = ref.resolve(c.world());
        if (!r.ok()) ScenarioContext::fail(r.error);
        Button* button = r.object->getComponent<Button>();
        if (button == nullptr) ScenarioContext::fail(fmt::format("'{}' has no Button", r.object->path()));
        // Same checks as press, but on the one object named, whatever its button is wired to.
        if (const std::string why = whyNotPressable(*button); !why.empty()) ScenarioContext::fail(why);
        pressButton(*button);
    };
}

// readOpArg yields nothing, an integer or a text, so whatever is not an integer here is a text.
ArgKind kindOf(const std::optional<OpArg>& arg)
{
    if (!arg) return ArgKind::None;
    return std::holds_alternative<int>(*arg) ? ArgKind::Int : ArgKind::Text;
}

// Calls the operation on the script directly, so no button has to exist or be pressable.
Action parseCall(TokenCursor& words, const ScenarioRegistry&)
{
    const MemberName op = readOperation(words);
    const std::optional<OpArg> arg = readOpArg(words);
    return [op, arg](ScenarioContext& c) {
        std::string error;
        Component* script = findScript(c.world(), op.className, error);
        if (script == nullptr) ScenarioContext::fail(error);
        // Looks up name and argument kind together; the second lookup, by name alone, only serves
        // to tell an unknown operation from one given the wrong kind of argument.
        const OpBinding* binding = script->type().findOp(op.member, kindOf(arg));
        if (binding == nullptr) {
            const OpBinding* other = script->type().findOp(op.member);
            if (other == nullptr) ScenarioContext::fail(fmt::format("'{}' has no operation '{}'", op.className, op.member));
            ScenarioContext::fail(fmt::format("{} takes {}, the scenario gives {}", op.text(), describe(other->arg),
                                              describe(kindOf(arg))));
        }
        std::string thrown;
        try {
            binding->call(*script, arg.value_or(OpArg{}));
        } catch (const std::exception& e) {
            thrown = e.what();
        } catch (...) {
            // Scenario::run catches only std::exception and its descendants, so anything else
            // thrown by a script has to become a scenario failure here.
            thrown = "an unknown exception";
        }
        if (!thrown.empty()) {
            Log::get().errorf("{} on '{}': {} threw: {}", script->typeName(), script->gameObject().path(), op.member, thrown);
            ScenarioContext::fail(fmt::format("{} threw: {}", showCall(op, arg), thrown));
        }
    };
}

}  // namespace

// The parsers registered here run while the script is read, so a malformed line is rejected before
// the first step is run; the actions they return run later, in script order.
void addPlayerCommands(ScenarioRegistry& r)
{
    r.addCommand("press", parsePress);
    r.addCommand("tap", parseTap);
    r.addCommand("call", parseCall);
}

}  // namespace bw
