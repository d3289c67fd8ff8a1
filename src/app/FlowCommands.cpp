// Commands that run time, check conditions, change the device and report:
// wait, until, expect, say, dump, set, background, foreground.
#include "app/ScenarioContext.h"
#include "app/ScenarioRegistry.h"
#include "platform/vehicle/Autopilot.h"
#include "app/StateDump.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>

namespace bw {

namespace {

// Used by until when the scenario gives no time limit; a limit that is written always takes
// precedence.
constexpr double kDefaultUntilSeconds = 120;
constexpr double kDefaultDriveSeconds = 300;

// Turns a check's result into a scenario failure unless it held. An Error is taken first because
// its found text is already the whole message, such as an object that could not be resolved, and
// would read wrongly inside "expected ..., found ...". Like the rest of these commands it counts
// on fail not returning.
void expectHolds(const Condition& cond, const CondResult& r)
{
    if (r.state == CondResult::State::Error) ScenarioContext::fail(r.found);
    if (!r.held()) ScenarioContext::fail(fmt::format("expected {}, found {}", cond.expectation(false), r.found));
}

Action parseWait(TokenCursor& words, const ScenarioRegistry&)
{
    // The time is read while the scenario is parsed, so a bad one is refused before the action
    // runs; only the conversion to frames is left for the run.
    const double seconds = words.seconds("a time");
    return [seconds](ScenarioContext& c) { c.runFrames(ScenarioContext::framesFor(seconds)); };
}

Action parseUntil(TokenCursor& words, const ScenarioRegistry& registry)
{
    // Held by shared_ptr so that the returned lambda can be copied; capturing a unique_ptr would
    // make it move-only. The condition has to be read before the limit, since both come from the
    // same cursor.
    std::shared_ptr<const Condition> cond = registry.parseCondition(words);
    const double timeout = words.optionalSeconds("a time limit").value_or(kDefaultUntilSeconds);
    return [cond, timeout](ScenarioContext& c) {
        // The result that comes back also feeds the message, so a timeout tells what the condition
        // last found and not just that time ran out.
        const CondResult r = c.runUntil(*cond, timeout);
        if (!r.held()) ScenarioContext::fail(fmt::format("until {}: still {} after {} s", cond->source(), r.found, timeout));
    };
}

Action parseExpect(TokenCursor& words, const ScenarioRegistry& registry)
{
    std::shared_ptr<const Condition> cond = registry.parseCondition(words);
    // Checks once against the state as it stands and runs no frames itself, unlike until, which
    // gives the condition time to come true.
    return [cond](ScenarioContext& c) { expectHolds(*cond, cond->check(c)); };
}

Action parseSay(TokenCursor& words, const ScenarioRegistry&)
{
    std::string text = words.rest();
    // say "text" prints the text without its quotes.
    const auto tokens = tokenize(text);
    // Only a line that is one quoted token loses its quotes: "hello" prints hello, while "a" b is
    // two tokens and prints as it was written, quotes included.
    if (tokens.size() == 1 && tokens.front().quoted) text = tokens.front().text;
    return [text](ScenarioContext& c) { c.print(text); };
}

Action parseDump(TokenCursor& words, const ScenarioRegistry&)
{
    // Stays empty when no file is named, which the action takes as the order to print the state to
    // the scenario's output.
    std::string file;
    if (!words.atEnd()) file = words.next("file").text;
    return [file](ScenarioContext& c) {
        const std::string state = describeState(c.session());
        if (file.empty()) {
            c.out() << state;
            return;
        }
        std::ofstream out(file, std::ios::trunc);
        out << state;
        // Closed before the test because buffered text may only reach the disk here; a late write
        // error then shows in the stream's state, as does a file that never opened.
        out.close();
        if (!out) ScenarioContext::fail(fmt::format("could not write the state to '{}'", file));
    };
}

// Each setting checks its value while parsing and returns an action holding the converted value,
// so a wrong value fails before that action can touch the session.
Action parseSet(TokenCursor& words, const ScenarioRegistry&)
{
    const Token& what = words.next("a setting (memory, network or clock)");
    if (what.text == "memory") {
        const Token& v = words.next("the memory in MB");
        const auto mb = parseInteger(v.text);
        // The upper bound is what makes the cast to int below lossless. A quoted number is refused
        // even when its digits are fine, and 0 is refused while 1 passes.
        if (v.quoted || !mb || *mb < 1 || *mb > std::numeric_limits<int>::max())
            words.fail(fmt::format("memory: expected a whole number of MB (1 or more), found '{}'", v.text));
        const int value = static_cast<int>(*mb);
        return [value](ScenarioContext& c) { c.session().setMemoryMB(value); };
    }
    if (what.text == "network") {
        const Token& v = words.next("a network (none, mobile or wifi)");
        const auto network = parseNetworkSetting(v.text);
        if (!network) words.fail(fmt::format("network: '{}' is not one of none, mobile, wifi", v.text));
        return [n = *network](ScenarioContext& c) { c.session().setNetwork(n); };
    }
    if (what.text == "clock") {
        const Token& v = words.next("a shift in hours (e.g. +24)");
        const auto hours = parseNumber(v.text);
        // Written as a negated <= so that NaN is refused too: every comparison with NaN is false,
        // and a plain > test would let it through.
        if (v.quoted || !hours || !(std::abs(*hours) <= WallClock::kMaxShiftHours))
            words.fail(fmt::format("clock: expected a shift in hours from -{0} to +{0}, such as +24 or -1.5, found '{1}'",
                                   WallClock::kMaxShiftHours, v.text));
        return [h = *hours](ScenarioContext& c) {
            // The parser bounds a single shift, but whether the clock stays within its years
            // depends on where it stands when the command runs, so this can only be tested here.
            if (!c.session().clock().shiftHours(h))
                ScenarioContext::fail(fmt::format("set clock {:+}: the clock would leave the years {} to {}", h,
                                                  WallClock::kEarliestYear, WallClock::kLatestYear));
        };
    }
    // Reached only when no setting matched; the function has no return after it and so depends on
    // fail not returning.
    words.fail(fmt::format("unknown setting '{}' (memory, network or clock)", what.text));
}

// Builds a parser instead of being one, so background and foreground share the code and differ
// only in the flag. The parser reads no words from the cursor.
CommandParser appFocus(bool paused)
{
    return [paused](TokenCursor&, const ScenarioRegistry&) -> Action {
        return [paused](ScenarioContext& c) { c.session().setAppPaused(paused); };
    };
}

}  // namespace

void addFlowCommands(ScenarioRegistry& r)
{
    r.addCommand("wait", parseWait);
    r.addCommand("until", parseUntil);
    r.addCommand("expect", parseExpect);
    r.addCommand("say", parseSay);
    r.addCommand("dump", parseDump);
    r.addCommand("set", parseSet);
    r.addCommand("background", appFocus(true));
    r.addCommand("foreground", appFocus(false));
}

void addDriveCommands(ScenarioRegistry& r)
{
    // drive until COND [T]: the autopilot drives the level's route until COND holds.
    r.addCommand("drive", [](TokenCursor& words, const ScenarioRegistry& registry) -> Action {
        const Token& until = words.next("'until'");
        if (until.text != "until") words.fail(fmt::format("expected 'until', found '{}'", until.text));
        std::shared_ptr<const Condition> cond = registry.parseCondition(words);
        const double timeout = words.optionalSeconds("a time limit").value_or(kDefaultDriveSeconds);
        return [cond, timeout](ScenarioContext& c) {
            std::string why;
            // A reference and not a raw pointer, because runUntil runs frames in which the
            // autopilot may be destroyed, for instance by a scene change; tryGet below then gives
            // null.
            CompRef<Autopilot> pilot(engageRoute(c.world(), &why));
            if (pilot.isNull()) ScenarioContext::fail(fmt::format("drive until {}: {}", cond->source(), why));
            const CondResult r = c.runUntil(*cond, timeout);
            // Disengaged before the result is judged, since fail does not return and a timed-out
            // drive would otherwise leave the autopilot engaged.
            if (Autopilot* p = pilot.tryGet()) p->disengage();
            if (!r.held())
                ScenarioContext::fail(fmt::format("drive until {}: still {} after {} s", cond->source(), r.found, timeout));
        };
    });
}

}  // namespace bw
