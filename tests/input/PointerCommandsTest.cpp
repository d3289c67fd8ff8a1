// The scenario words for the pointer and for showing and hiding objects,
// and a bare script class as a REF, played against a small fixture scene.
#include "AppTestSupport.h"
#include "app/GameSession.h"
#include "app/Scenario.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bw::test {
namespace {

// Writes what the pointer did, and the fingers it saw in the last frame.
class PointerProbe : public Script, public PointerHandler {
public:
    // Gathers the events in one string, joined by commas, so a scenario line can check their order
    // with a single expect value.
    std::string events;
    int touches = 0;
    // Takes its count during a frame, so a scenario has to wait before it reads touches after a
    // change.
    void onUpdate() override { touches = input().touchCount(); }
    void onPointerDown(const PointerEvent& e) override { add("down", e.position); }
    void onDrag(const PointerEvent& e) override { add("drag", e.position); }
    void onPointerUp(const PointerEvent& e) override { add("up", e.position); }
    // Names the two fields for the scene's binding, which is how the scenario text can ask for
    // PointerProbe.events.
    static void bind(Binder<PointerProbe>& b) { b.field("events", &PointerProbe::events).field("touches", &PointerProbe::touches); }

private:
    void add(const char* what, const Vec3& p)
    {
        events += fmt::format("{}{} {} {}", events.empty() ? "" : ", ", what, p.x, p.y);
    }
};

// Has no behaviour of its own; the tests need just its class name, as something a REF can find.
class SleeperProbe : public Script {};

// Runs scenario text against a headless session. The session is built in SetUp, so a test that
// plays several scripts plays them all in the same scene.
class PointerCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The static inside the function registers the classes once per process, even if the suite
        // is set up again.
        static const bool registered = [] {
            TypeRegistry::get().add<PointerProbe>("PointerProbe");
            TypeRegistry::get().add<SleeperProbe>("SleeperProbe");
            return true;
        }();
        (void)registered;
    }
    void SetUp() override
    {
        Log::get().setEcho(false);
        AppOptions options;
        options.headless = true;
        // Saves go to the test's own temporary folder, so no run meets the progress of another.
        options.saveDir = dir_ / "saves";
        options.memoryMB = 2048;
        options.contentDir = fs::path(BUSWAY_SOURCE_DIR) / "tests/input/fixtures";
        session_ = std::make_unique<GameSession>(options);
    }
    void TearDown() override
    {
        // The session ends before the echo returns, so whatever it logs while closing stays quiet.
        session_.reset();
        Log::get().setEcho(true);
    }

    // The scenario's output: its last line says whether it passed.
    std::string play(const std::string& script)
    {
        std::ostringstream out;
        ScenarioContext context(*session_, out);
        // Zero means that the scenario passed, and a fixed text is returned for it. Otherwise the
        // last line of the output is the failure, which the callers compare.
        if (Scenario::parse(script, ScenarioRegistry::withBuiltins()).run(context) == 0) return "scenario passed";
        const auto all = lines(out.str());
        return all.empty() ? "" : all.back();
    }
    // Parses without running. An accepted script gives "parsed", so a test that expects a failure
    // line fails on it.
    static std::string parseError(const std::string& script)
    {
        try {
            Scenario::parse(script, ScenarioRegistry::withBuiltins());
        } catch (const ScenarioParseError& e) {
            // Builds the same form of line as a failing run prints, so both kinds of failure can
            // be compared in the same way.
            return scenarioFailureLine(e.line(), e.what());
        }
        return "parsed";
    }

    // Declared before the session, so it is destroyed after it and the save folder outlasts its
    // user.
    TempDir dir_;
    std::unique_ptr<GameSession> session_;
};

TEST_F(PointerCommands, ThePointerPressesDragsAndReleasesAndFingersAreCounted)
{
    // The move to the same 100 200 leaves no event, and the release at a new place adds a drag
    // ahead of the up. Each wait lets a frame run, so that the probe counts the fingers again
    // before touches is read.
    const std::string result = play(R"(pointer down 100 200
pointer move 100 200
pointer move 150.5 200
pointer up 150.5 260
expect value PointerProbe.events "down 100 200, drag 150.5 200, drag 150.5 260, up 150.5 260"
wait 0.02
expect value PointerProbe.touches 0
pointer down 10 10
touches 2
wait 0.02
expect value PointerProbe.touches 2
pointer up 10 10
wait 0.02
expect value PointerProbe.touches 0
)");
    EXPECT_TRUE(result.starts_with("scenario passed")) << result;
}

TEST_F(PointerCommands, PointerMistakesFailTheScenario)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pointer up 1 1", "scenario failed at line 1: pointer up: the pointer is not down"},
        {"pointer down 1 1\npointer down 2 2", "scenario failed at line 2: pointer down: the pointer is down already"},
        {"pointer down 1 1\ntouches 0", "scenario failed at line 2: touches 0: the pointer is down; lift it with pointer up first"},
    };
    for (const auto& [script, failure] : cases) {
        // A failed script can leave the pointer down, as the second one does, and the session is
        // kept for the next. Without lifting it the third script would fail on its first line, not
        // its second.
        if (Input* in = session_->world().system<Input>(); in->pointerHeld()) in->pointerUp(0, 0);
        EXPECT_EQ(play(script), failure) << script;
    }
}

TEST_F(PointerCommands, MalformedLinesAreRejectedBeforeAnythingRuns)
{
    // Covers a missing or unknown word, too few or too many arguments, text in place of a number,
    // and finger counts below and above the range allowed.
    for (const char* line : {"pointer", "pointer sideways 1 2", "pointer down 1", "pointer down x 2",
                                    "pointer move 1 2 3", "touches", "touches -1", "touches 11", "touches two",
                                    "show", "hide a b"})
        EXPECT_TRUE(parseError(line).starts_with("scenario failed at line 1: ")) << line << ": " << parseError(line);
}

TEST_F(PointerCommands, ShowAndHideFindAScriptsObjectByItsClass)
{
    // SleeperProbe as a bare class name and Sleeper as an object name reach the same object, and
    // it is found even while inactive. Sky/SleeperProbe reaches another one: it is still active
    // after the first has been hidden.
    const std::string result = play(R"(expect inactive SleeperProbe
show SleeperProbe
expect active SleeperProbe
expect active Sleeper
hide SleeperProbe
expect inactive Sleeper
expect active Sky/SleeperProbe
hide Sky/SleeperProbe
expect inactive Sky/SleeperProbe
expect inactive SleeperProbe
)");
    EXPECT_TRUE(result.starts_with("scenario passed")) << result;
}

TEST_F(PointerCommands, ABareNameThatIsNoScriptIsStillAName)
{
    // Hiding Pad makes the probe's class read as inactive, so the class leads to that object. The
    // last two failures differ because Splash, unlike Nowhere, is also looked for as a script
    // class, and the message says so.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"hide Pad\nexpect inactive PointerProbe", "scenario passed"},
        // An engine component's class name stays the name of an object.
        {"hide Text\nexpect inactive /Text\nexpect active Label", "scenario passed"},
        {"hide Nowhere", "scenario failed at line 1: no object 'Nowhere'"},
        {"hide Splash", "scenario failed at line 1: no object 'Splash' and no instance of 'Splash' in the scene"},
    };
    for (const auto& [script, expected] : cases) {
        const std::string result = play(script);
        EXPECT_TRUE(result.starts_with(expected)) << script << ": " << result;
    }
}

}  // namespace
}  // namespace bw::test
