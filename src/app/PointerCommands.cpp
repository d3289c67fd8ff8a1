// Commands that touch the screen: the primary pointer goes down, moves and
// comes up at screen pixels, and fingers are counted.
#include "app/SceneCommands.h"
#include "app/ScenarioContext.h"
#include "app/ScenarioRegistry.h"
#include "platform/input/Input.h"

#include <fmt/format.h>

#include <cmath>

namespace bw {

namespace {

// Turns pointer and touch lines of a scenario into actions on the world's Input system. Parsing
// checks the words and copies what it needs into a lambda, so a malformed line is rejected before
// the game runs a step. The Input system is looked up when an action runs, and a refused call
// becomes a ScenarioFailure that ends the run.
Input& inputOf(ScenarioContext& c)
{
    Input* in = c.world().system<Input>();
    // Throwing here lets the actions use the returned reference without a null test.
    if (in == nullptr) ScenarioContext::fail("this game has no pointer input installed");
    return *in;
}

// Takes one unquoted word as a finite number. No screen bounds are applied here, so '-3.5' passes.
double coordinate(TokenCursor& words, const char* axis)
{
    const Token& t = words.next(fmt::format("the pointer's {} in screen pixels", axis));
    const auto v = t.quoted ? std::nullopt : parseNumber(t.text);
    if (!v || !std::isfinite(*v)) words.fail(fmt::format("expected the pointer's {} as a number of pixels, found '{}'", axis, t.text));
    return *v;
}

Action parsePointer(TokenCursor& words, const ScenarioRegistry&)
{
    const Token& what = words.next("'down', 'move' or 'up'");
    if (what.quoted || (what.text != "down" && what.text != "move" && what.text != "up"))
        words.fail(fmt::format("expected 'down', 'move' or 'up', found '{}'", what.text));
    // Copied because 'what' refers into the cursor's tokens, which are gone by the time the action
    // runs.
    const std::string action = what.text;
    const double x = coordinate(words, "x");
    const double y = coordinate(words, "y");
    return [action, x, y](ScenarioContext& c) {
        Input& in = inputOf(c);
        if (action == "down") {
            if (!in.pointerDown(x, y)) ScenarioContext::fail("pointer down: the pointer is down already");
        } else if (action == "move") {
            in.pointerMove(x, y);
        } else if (!in.pointerUp(x, y)) {
            ScenarioContext::fail("pointer up: the pointer is not down");
        }
    };
}

Action parseTouches(TokenCursor& words, const ScenarioRegistry&)
{
    const Token& t = words.next("the number of fingers on the screen");
    const auto n = t.quoted ? std::nullopt : parseInteger(t.text);
    // The range test comes before the narrowing to int: 10 passes, 11 and -1 are refused.
    if (!n || *n < 0 || *n > 10) words.fail(fmt::format("expected a number of fingers from 0 to 10, found '{}'", t.text));
    const int count = static_cast<int>(*n);
    return [count](ScenarioContext& c) {
        if (!inputOf(c).setTouchCount(count))
            ScenarioContext::fail(fmt::format("touches {}: the pointer is down; lift it with pointer up first", count));
    };
}

}  // namespace

void addPointerCommands(ScenarioRegistry& r)
{
    r.addCommand("pointer", parsePointer);
    r.addCommand("touches", parseTouches);
}

}  // namespace bw
