/*
 * Checks that scenario text turns into steps with line numbers, or into one error that names the
 * line and the problem. parseError parses with a fresh registry of built-in words and returns
 * either 'parsed' or the failure line, so the tables can compare plain strings. The steps built
 * here are not carried out. The last test goes through the program instead, to show that a bad
 * script stops it before the save folder is made.
 */
#include "AppTestSupport.h"
#include "app/Scenario.h"

#include <gtest/gtest.h>

namespace bw::test {
namespace {

// Only ScenarioParseError is turned into text; an exception of another type escapes to the test
// framework and fails the test.
std::string parseError(const std::string& script)
{
    try {
        Scenario::parse(script, ScenarioRegistry::withBuiltins());
    } catch (const ScenarioParseError& e) {
        return scenarioFailureLine(e.line(), e.what());
    }
    return "parsed";
}

TEST(ScenarioParse, EveryCommandFormParses)
{
    const std::string script = R"(# a comment, then a blank line

wait 1.5
until scene Main
until not active Canvas/Popup 20
expect text Canvas/Cash "500"
expect pref Total_Cash 500
expect pref Name "Ann"
expect pref Gone absent
expect value Menu.cash 12.5
expect value Menu.ready true
expect value Menu.title "Hi"
expect log "loaded"
expect timescale 1
expect volume 0.5
expect interactable Menu.buttons[2]#0
expect inactive Canvas#1#0
expect quit
press Menu.Play
press Menu.Pick 3
press Menu.Rename "Bo"
tap Canvas/Play
call Menu.Reset
call Menu.Add -2
set memory 512
set network none
set clock +24
set clock -1.5
background
foreground
say hello "world"
dump
dump state.txt
drive until scene Depot 30
ad watch
ad close
)";
    const Scenario s = Scenario::parse(script, ScenarioRegistry::withBuiltins());
    ASSERT_EQ(s.steps().size(), 34u);
    EXPECT_EQ(s.steps().front().line, 3);
    EXPECT_EQ(s.steps().back().line, 36);
}

TEST(ScenarioParse, SyntaxErrorsNameTheLineAndTheProblem)
{
    // Ten thousand nested conditions must end in an ordinary error. The limit of 16 means that the
    // length of a script line does not decide how deep the parsing goes.
    std::string deepNot = "expect";
    for (int i = 0; i < 10'000; ++i) deepNot += " not";
    deepNot += " quit";
    // Each row pairs a bad line with the message expected after the line number. A number outside
    // the range gets the same message as a word that is no number: 'wait 1e300' and 'wait soon'
    // both name 0 to 86400. 4294967296 is 2 to the power of 32, too large for a 32-bit integer.
    // For screen the two differ: 7681 is one pixel too wide and gets the size message, while 3e9
    // is not accepted as a whole number.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"foo", "unknown command 'foo'"},
        {"wait", "wait: missing a time"},
        {"wait soon", "wait: expected a time in seconds from 0 to 86400, found 'soon'"},
        {"wait -1", "wait: expected a time in seconds from 0 to 86400, found '-1'"},
        {"wait 1e300", "wait: expected a time in seconds from 0 to 86400, found '1e300'"},
        {"wait 1e12", "wait: expected a time in seconds from 0 to 86400, found '1e12'"},
        {"until quit 1e300", "until: expected a time limit in seconds from 0 to 86400, found '1e300'"},
        {"drive until quit 86401", "drive: expected a time limit in seconds from 0 to 86400, found '86401'"},
        {"wait 1 2", "wait: unexpected '2'"},
        {"until", "until: missing a condition"},
        {"until bogus X", "until: unknown condition 'bogus'"},
        {"until scene A soon", "until: expected a time limit in seconds from 0 to 86400, found 'soon'"},
        {"expect not", "expect: missing a condition"},
        {"expect text Canvas/Cash 500", "expect: expected a text in quotes, found '500'"},
        {"expect pref K maybe", "expect: expected a 32-bit integer, a text in quotes or absent, found 'maybe'"},
        {"expect pref K 4294967296", "expect: expected a 32-bit integer, a text in quotes or absent, found '4294967296'"},
        {"expect value Menu cash", "expect: expected CLASS.FIELD, found 'Menu'"},
        {"expect value Menu.cash lots", "expect: expected a number, true, false or a text in quotes, found 'lots'"},
        {"expect timescale fast", "expect: expected a time scale, found 'fast'"},
        {"expect active Menu.items[x]", "expect: bad list index in 'Menu.items[x]'"},
        {"press Menu", "press: expected CLASS.OPERATION, found 'Menu'"},
        {"press Menu.Pick 1.5", "press: expected an integer or a text in quotes as the argument, found '1.5'"},
        {"call Menu.Add 1 2", "call: unexpected '2'"},
        {"set memory lots", "set: memory: expected a whole number of MB (1 or more), found 'lots'"},
        {"set network lte", "set: network: 'lte' is not one of none, mobile, wifi"},
        {"set clock soon", "set: clock: expected a shift in hours from -1756800 to +1756800, such as +24 or -1.5, found 'soon'"},
        {"set clock +2600000", "set: clock: expected a shift in hours from -1756800 to +1756800, such as +24 or -1.5, found '+2600000'"},
        {deepNot, "expect: conditions nested more than 16 deep"},
        {"set volume 1", "set: unknown setting 'volume' (memory, network or clock)"},
        {"say \"open", "a text in quotes is not closed"},
        {"expect text A \"x\"y", "expected a space after \"x\""},
        {"drive fast", "drive: expected 'until', found 'fast'"},
        {"drive until", "drive: missing a condition"},
        {"ad skip", "ad: expected 'watch' or 'close', found 'skip'"},
        {"screen 16384 16384", "screen: a screen of 16384x16384 pixels is not from 160x120 to 7680x4320"},
        {"screen 7681 1080", "screen: a screen of 7681x1080 pixels is not from 160x120 to 7680x4320"},
        {"screen 159 120", "screen: a screen of 159x120 pixels is not from 160x120 to 7680x4320"},
        {"screen 3e9 1080", "screen: expected the screen's width in pixels as a whole number, found '3e9'"},
        {"screen 1920 1080.5", "screen: expected the screen's height in pixels as a whole number, found '1080.5'"},
        {"screen 1920", "screen: missing the screen's height in pixels"},
    };
    for (const auto& [line, message] : cases)
        EXPECT_EQ(parseError("wait 1\n" + line + "\n"), "scenario failed at line 2: " + message) << line;
}

TEST(ScenarioParse, LineNumbersCountCommentsAndBlankLines)
{
    EXPECT_EQ(parseError("# start\n\nwait 1\n   \n  # indented comment\nbogus\n"),
              "scenario failed at line 6: unknown command 'bogus'");
    EXPECT_EQ(parseError(""), "parsed");
}

TEST(ScenarioParse, RegistryTakesNewWords)
{
    ScenarioRegistry r = ScenarioRegistry::withBuiltins();
    r.addCommand("honk", [](TokenCursor& words, const ScenarioRegistry&) -> Action {
        // The word is read during parsing, and the returned action keeps the number by value, so
        // it does not refer to the cursor when it is run.
        const double times = words.seconds("a count");
        return [times](ScenarioContext&) { (void)times; };
    });
    // The condition takes no words itself: in 'until not raining 5' both the not and the time
    // limit of 5 are handled by the built-in parsing around it.
    r.addCondition("raining", [](TokenCursor&, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        struct Raining final : Condition {
            CondResult check(ScenarioContext&) const override { return CondResult::holds("rain"); }
            std::string expectation(bool negated) const override { return negated ? "no rain" : "rain"; }
        };
        return std::make_unique<Raining>();
    });
    EXPECT_EQ(Scenario::parse("honk 3\nuntil not raining 5\n", r).steps().size(), 2u);
    // parseError makes its own registry, so honk is unknown there: words added to r do not reach a
    // new set of built-ins.
    EXPECT_EQ(parseError("honk 3\n"), "scenario failed at line 1: unknown command 'honk'");
}

// A script that cannot be understood is unusable: exit 2 with one line on
// stderr naming the file and the line, before anything runs.
TEST(ScenarioParse, SyntaxErrorStopsTheRunBeforeItStarts)
{
    // Columns count bytes from 1: in the zero-byte row the quote is column 5, a is 6 and the zero
    // byte is 7. The explicit length 9 is needed because a std::string made from the bare literal
    // would end at that byte. C0 AF is an overlong form and ED A0 80 a surrogate; UTF-8 forbids
    // both, so the first byte is reported.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"expect scene", "expect: missing a scene name"},
        {"frobnicate", "unknown command 'frobnicate'"},
        {"say \"open", "a text in quotes is not closed"},
        {"wait -1", "wait: expected a time in seconds from 0 to 86400, found '-1'"},
        {std::string("say \"a\0b\"", 9), "byte 0x00 at column 7 is a control character"},
        {"say \"\x1b[2J\"", "byte 0x1b at column 6 is a control character"},
        {"say \"caf\xc3\"", "byte 0xc3 at column 9 is not UTF-8 text"},
        {"say \"\xc0\xafx\"", "byte 0xc0 at column 6 is not UTF-8 text"},
        {"say \"\xed\xa0\x80\"", "byte 0xed at column 6 is not UTF-8 text"},
    };
    for (const auto& [bad, message] : cases) {
        SCOPED_TRACE(message);
        TempDir dir;
        const fs::path script = dir / "bad.scenario";
        writeText(script, "say first\nwait 1\n" + bad + "\n");
        const RunResult r = runBuswayWith({"--headless", "--script", script.string()}, testDefaults(dir / "saves"));
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "busway: --script: " + script.string() + ": line 3: " + message + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "saves")) << "nothing may run before the script is understood";
    }
    // Text in UTF-8 is fine.
    EXPECT_EQ(parseError("say \"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x8c\"\n"), "parsed");
}

}  // namespace
}  // namespace bw::test
