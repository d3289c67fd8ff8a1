// The scenario driver playing small scripts against the fixture scenes
// (tests/app/fixtures), in-process.
#include "AppTestSupport.h"
#include "app/GameSession.h"
#include "app/Scenario.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTypes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

namespace bw::test {
namespace {

// The fixture scenes' script: a seconds routine, counters, wired operations.
class Probe : public Script {
public:
    CompRef<Text> label;
    ObjRef panel;
    List<ObjRef> items;
    int count = 0;
    int frames = 0;
    double ratio = 0;
    bool flag = false;
    std::string name = "probe";
    static int loads;  // starts this run, across scene loads

    // The names given here are the ones scenarios use, as in `Probe.count` or `press Probe.AddN
    // 5`. `loads` is bound as a static, so it can be read even when the scene has no Probe.
    static void bind(Binder<Probe>& b)
    {
        b.field("label", &Probe::label)
            .field("panel", &Probe::panel)
            .field("items", &Probe::items)
            .field("count", &Probe::count)
            .field("frames", &Probe::frames)
            .field("ratio", &Probe::ratio)
            .field("flag", &Probe::flag)
            .field("name", &Probe::name);
        b.staticField("loads", &Probe::loads);
        b.op("Add", &Probe::Add)
            .op("AddN", &Probe::AddN)
            .op("SetName", &Probe::SetName)
            .op("ShowPanel", &Probe::ShowPanel)
            .op("HidePanel", &Probe::HidePanel)
            .op("Throw", &Probe::Throw)
            .op("LoadOther", &Probe::LoadOther)
            .op("Quit", &Probe::Quit);
    }

    void onStart() override
    {
        ++loads;
        // The routine begins anew with each start, so the label counts seconds since this instance
        // started.
        startRoutine("Tick", tick());
    }
    void onUpdate() override
    {
        ++frames;
        // A save may ask the game to quit at a frame, for runs without a script.
        const int quitAt = prefs().getInt("QuitAtFrame");
        // An absent key reads as 0, and without the `quitAt > 0` test every run would ask to quit
        // on its first update.
        if (quitAt > 0 && frames >= quitAt) application().quit();
    }
    void onDestroy() override
    {
        // An instance that never updated leaves the saved count alone instead of writing 0 over
        // it. RunWithoutScriptStopsAtTheFrameCapOrWhenTheGameQuits reads this value back after the
        // run.
        if (frames > 0) prefs().setInt("Frames", frames);
    }
    // The `expect log` steps after `background` and `foreground` search for these words.
    void onAppPause(bool paused) override { log().info(paused ? "Probe: paused" : "Probe: resumed"); }

    void Add()
    {
        // `count` lives in this instance while Clicks lives in the save. AddN changes Clicks
        // alone, so `Probe.count` counts calls of Add and not the sum of clicks.
        ++count;
        addClicks(1);
    }
    void AddN(int n) { addClicks(n); }
    void SetName(const std::string& n)
    {
        name = n;
        prefs().setString("Name", n);
        // Needs a loaded scene that holds Canvas/Name with a Text on it.
        world().findByPath("Canvas/Name")->getComponent<Text>()->setText(n);
    }
    void ShowPanel() { panel->setActive(true); }
    // The button for this sits inside the panel (Canvas/Panel/Close), so it can be pressed only
    // while the panel is shown.
    void HidePanel() { panel->setActive(false); }
    void Throw() { throw std::runtime_error("probe broke"); }
    void LoadOther() { SceneManager::of(world()).loadScene("Other"); }
    void Quit() { application().quit(); }

private:
    Routine tick()
    {
        for (int seconds = 1;; ++seconds) {
            // The wait comes before the write, so the label keeps the scene's "0" for the first
            // second and then shows "1", "2" and so on. The loop has no end of its own.
            co_await wait(1);
            label->setText(std::to_string(seconds));
        }
    }
    void addClicks(int n) const
    {
        PreferenceStore& store = prefs();
        // Adds to the saved total, so clicks carry over between runs that share a save folder:
        // with 6 saved, AddN(5) leaves 11.
        store.setInt("Clicks", store.getInt("Clicks") + n);
    }
};

int Probe::loads = 0;

class ScenarioRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerUiTypes();
        // The comma expression makes a static's initializer do the registering, so Probe is added
        // once per process even if the suite is set up again. It must happen before a scene that
        // uses Probe is loaded.
        static const bool registered = (TypeRegistry::get().add<Probe>("Probe"), true);
        (void)registered;
    }

    fs::path saves() const { return dir_ / "saves"; }

    // Plays a script from start to end in this process. Calls within one test share the save
    // folder, so prefs written by one play are there for the next unless the test removes the
    // folder.
    RunResult play(const std::string& script, std::vector<std::string> extra = {})
    {
        Probe::loads = 0;  // as in a fresh process
        writeText(dir_ / "test.scenario", script);
        // The fixed clock keeps the time of day from differing between runs.
        std::vector<std::string> args = {"--headless", "--save-dir", saves().string(), "--clock", "2024-06-15 12:00:00",
                                         "--script", (dir_ / "test.scenario").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runBuswayWith(args, testDefaults(saves()));
    }

    // The failure line of a script expected to fail, or what happened instead.
    std::string failureOf(const std::string& script)
    {
        const RunResult r = play(script);
        // Any other exit code, 0 included, is turned into text that cannot equal an expected
        // failure line, so the caller's EXPECT_EQ prints what the run really did.
        if (r.code != 1) return "exit " + std::to_string(r.code) + ": " + r.out + r.err;
        const auto out = lines(r.out);
        return out.empty() ? "no output" : out.back();
    }

    // GoogleTest builds a new fixture object for each test, so each starts with its own folder and
    // no saves.
    TempDir dir_;
};

TEST_F(ScenarioRun, PlaysTheGameAsAPlayerWould)
{
    // Clicks can be followed through the script: Add gives 1, AddN 5 gives 6, and AddN with no
    // number takes the button that can be pressed, worth 5, for 11. The two taps give 13 and
    // `call`, which needs no button, gives 113. The ratio in the scene is 0.5, so the check
    // against 0.5000000001 passes only because numbers are compared with a small tolerance.
    const RunResult r = play(R"(expect scene Start
until text Canvas/Label "2" 5
expect text Probe.label "2"
press Probe.Add
expect pref Clicks 1
expect value Probe.count 1
press Probe.AddN 5
expect pref Clicks 6
press Probe.AddN
expect pref Clicks 11
tap Canvas/Add
tap Canvas#2
expect pref Clicks 13
call Probe.AddN 100
expect pref Clicks 113
press Probe.SetName "Bo"
expect pref Name "Bo"
expect text Canvas/Name "Bo"
call Probe.SetName "Cy"
expect value Probe.name "Cy"
expect pref Name "Cy"
expect not pref Name "Bo"
expect pref Missing absent
expect inactive Probe.panel
expect not active Canvas/Panel
expect not interactable Canvas/AddTen
expect interactable Canvas/AddFive
tap Canvas/Open
expect active Canvas/Panel
expect active Canvas/Panel#0
expect active Probe.items[1]
expect active B
tap Canvas/Panel/Close
expect inactive Canvas/Panel
expect value Probe.ratio 0.5000000001
expect value Probe.flag false
expect timescale 1
expect volume 1
expect log "scene 'Start' loaded"
background
expect log "Probe: paused"
foreground
expect log "Probe: resumed"
set memory 256
set network mobile
set clock +24
say all good
)");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    const auto out = lines(r.out);
    // Only `say` and the closing summary print here; steps that pass are silent.
    ASSERT_EQ(out.size(), 2u) << r.out;
    EXPECT_EQ(out[0], "all good");
    // Each script line is one step, so adding or removing a line above changes this 47.
    EXPECT_TRUE(out[1].starts_with("scenario passed: 47 steps")) << out[1];
}

// Time advances 60 frames to the second. The second `until` finds its condition already true and
// uses no frame, so the count stays at 61. Waiting 0.5 s adds 30 frames for 91, and the label
// turns to "2" 60 frames after it turned to "1", at 121.
TEST_F(ScenarioRun, UntilStopsOnTheFirstFrameTheConditionHolds)
{
    // The routine starts on frame 1 and its first wait(1) ends on frame 61.
    const RunResult r = play(R"(expect value Probe.frames 0
until text Canvas/Label "1" 5
expect value Probe.frames 61
until text Canvas/Label "1" 5
expect value Probe.frames 61
wait 0.5
expect value Probe.frames 91
until text Canvas/Label "2"
expect value Probe.frames 121
)");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST_F(ScenarioRun, FailuresSayWhatWasExpectedAndWhatWasFound)
{
    // The cases share one save folder, and none of them gets as far as changing Clicks, which is
    // why it is found absent. A missing object does not count as inactive: `expect inactive
    // Canvas/Foo` fails like a bad reference. In the 1.5 s case the label is still "1" because "2"
    // is due at two seconds.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"expect text Canvas/Label \"5\"", "expected text of 'Canvas/Label' to be \"5\", found \"0\""},
        {"until text Canvas/Label \"5\" 1.5", "until text Canvas/Label \"5\": still \"1\" after 1.5 s"},
        {"until scene Other 0.5", "until scene Other: still \"Start\" after 0.5 s"},
        {"expect pref Clicks 3", "expected pref 'Clicks' to be 3, found absent"},
        {"expect pref Clicks \"3\"", "expected pref 'Clicks' to be \"3\", found absent"},
        {"expect not active Canvas/Open", "expected 'Canvas/Open' not to be active, found active"},
        {"expect active Canvas/Foo", "expected 'Canvas/Foo' to be active, found no object 'Canvas/Foo'"},
        {"expect inactive Canvas/Foo", "no object 'Canvas/Foo'"},
        {"expect inactive Canvas/Open", "expected 'Canvas/Open' to be inactive, found active"},
        {"expect text Canvas/Open \"x\"", "'Canvas/Open' has no Text"},
        {"expect material Game Paint_Blue", "expected material of 'Game' to be Paint_Blue, found Paint_Red"},
        {"expect not material Game Paint_Red", "expected material of 'Game' not to be Paint_Red, found Paint_Red"},
        {"expect material Canvas/Open Paint_Red", "'Canvas/Open' has no MeshRenderer"},
        {"expect interactable Canvas/AddTen", "expected 'Canvas/AddTen' to be interactable, found not interactable"},
        {"expect active Probe.items[5]", "expected 'Probe.items[5]' to be active, found Probe.items[5]: index outside a list of 2"},
        {"expect inactive Probe.items", "Probe.items is a list; pick one with Probe.items[i]"},
        {"expect inactive Probe.count", "Probe.count is an integer, not an object"},
        {"expect inactive Canvas#20", "'Canvas' has no child #20 (it has 9)"},
        {"expect inactive Nobody.field", "no object 'Nobody.field'"},
        {"expect value Probe.ratio 0.25", "expected Probe.ratio to be 0.25, found 0.5"},
        {"expect value Probe.name 3", "Probe.name is not a field that compares with a number"},
        {"expect value Probe.missing 1", "'Probe' has no field 'missing'"},
        {"expect value Nobody.x 1", "no script class 'Nobody'"},
        {"expect log \"no such words\"", "expected the log to contain \"no such words\", found no such line"},
        {"expect not log \"loaded\"", "expected the log not to contain \"loaded\", found the line \"scene 'Start' loaded (15 objects)\""},
        {"expect timescale 2", "expected the time scale to be 2, found 1"},
        {"expect quit", "expected the game to have asked to quit, found no quit request"},
        {"press Probe.AddN 10", "no button that calls Probe.AddN(10) can be pressed: button 'Canvas/AddTen' is not interactable"},
        {"press Probe.HidePanel", "no button that calls Probe.HidePanel can be pressed: button 'Canvas/Panel/Close' is inactive"},
        {"press Probe.AddN 7", "no button calls Probe.AddN(7)"},
        {"press Probe.SetName \"Al\"", "no button calls Probe.SetName(\"Al\")"},
        {"tap Canvas/Panel/Close", "button 'Canvas/Panel/Close' is inactive"},
        {"tap Canvas/Label", "'Canvas/Label' has no Button"},
        {"tap Nowhere", "no object 'Nowhere'"},
        {"call Probe.Throw", "Probe.Throw threw: probe broke"},
        {"call Probe.AddN \"x\"", "Probe.AddN takes an integer, the scenario gives a text"},
        {"call Probe.Missing", "'Probe' has no operation 'Missing'"},
        {"call Nobody.Add", "no script class 'Nobody'"},
        {"drive until scene Other 5", "drive until scene Other: the scene has no active AutopilotRoute"},
        {"ad watch", "expected a full-screen ad to watch, found none on screen"},
        {"ad close", "expected a full-screen ad to close, found none on screen"},
    };
    for (const auto& [line, message] : cases)
        EXPECT_EQ(failureOf("# first line\n" + line + "\nsay not reached\n"), "scenario failed at line 2: " + message)
            << line;
}

TEST_F(ScenarioRun, AFailureStopsTheScriptAndIsLogged)
{
    const RunResult r = play("say one\n\n# check\nexpect scene Other\nsay two\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "one\nscenario failed at line 4: expected the scene to be \"Other\", found \"Start\"\n");
    EXPECT_NE(r.err.find("[error] scenario failed at line 4: "), std::string::npos) << r.err;
}

// `loads` is 0 at first because the opening steps run before any onStart, and then 1 although the
// scene holds two Probes, since the inactive one does not start. The scene Other has no Probe: the
// static still answers, and `not active Probe.panel` holds because there is no such object to be
// active.
TEST_F(ScenarioRun, ScriptClassesMeanTheirActiveInstanceAndStaticsNeedNone)
{
    // Spare, an inactive Probe, comes first in the scene; the active one on Game is meant.
    const RunResult r = play(R"(expect value Probe.name "probe"
expect value Probe.loads 0
until value Probe.loads 1 1
call Probe.LoadOther
until scene Other 1
expect text Sign "other"
expect value Probe.loads 1
expect not active Probe.panel
)");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // An instance field, unlike the static, cannot be read once the scene with the Probe is gone.
    EXPECT_EQ(failureOf("call Probe.LoadOther\nwait 0.1\nexpect value Probe.count 0\n"),
              "scenario failed at line 3: no instance of 'Probe' in the scene");
}

TEST_F(ScenarioRun, QuitRequestIsVisible)
{
    // The script still runs its next step after the quit request, and a run ended this way exits
    // with 0.
    EXPECT_EQ(play("call Probe.Quit\nexpect quit\n").code, 0);
}

TEST_F(ScenarioRun, DumpShowsTheState)
{
    const RunResult r = play("press Probe.Add\nwait 1\ndump " + (dir_ / "state.txt").string() + "\ndump\n");
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const std::string state = readText(dir_ / "state.txt");
    // Both dumps are taken in the same frame, so the printed one must start with exactly the text
    // of the file. Only the beginning is compared because the summary line follows it.
    EXPECT_EQ(r.out.substr(0, state.size()), state);
    for (const char* line : {"scene: \"Start\"\n", "frame: 60 (1.000 s)\n", "timescale: 1\n", "volume: 1\n",
                             "  Canvas/Label\n", "  Game\n", "prefs:\n  Clicks = 1\n"})
        EXPECT_NE(state.find(line), std::string::npos) << line << " in\n" << state;
    // The panel starts inactive and nothing in this script opens it.
    EXPECT_EQ(state.find("Canvas/Panel"), std::string::npos) << "inactive objects are left out";
}

TEST_F(ScenarioRun, SameScriptGivesTheSameRun)
{
    const std::string script = R"(until text Canvas/Label "2"
press Probe.Add
background
foreground
call Probe.SetName "Di"
call Probe.LoadOther
until scene Other
dump
say done
)";
    const RunResult first = play(script);
    // Without this the second run would begin with the first one's prefs, and its dump would show
    // Clicks at 2 instead of 1.
    fs::remove_all(saves());
    const RunResult second = play(script);
    EXPECT_EQ(first.code, 0) << first.out << first.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(lines(first.err), lines(second.err));
    // Keeps the comparison above from passing on two empty logs.
    EXPECT_GE(lines(first.err).size(), 5u) << first.err;
}

// `pref` checks what is saved: a value whose commit the save file refused
// (another process holds its write lock here, as a full disk would refuse
// it) lives in memory only and fails the check, though the game reads it.
TEST_F(ScenarioRun, PrefChecksWhatReachedTheSaveFile)
{
    // Static because the commands stay in the global registry after this test returns, so they
    // must not refer to a local variable. It also carries the connection from one command to the
    // other.
    static sqlite3* locker = nullptr;
    ScenarioRegistry& r = ScenarioRegistry::global();
    // The outer function runs when the script is parsed and returns the action; the lock is taken
    // when the step is played.
    r.addCommand("test-lock-save", [](TokenCursor&, const ScenarioRegistry&) -> Action {
        return [](ScenarioContext& c) {
            sqlite3_open(c.session().store().file().c_str(), &locker);
            // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything, so
            // commits from the game's own connection are refused while it is held.
            sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        };
    });
    r.addCommand("test-unlock-save", [](TokenCursor&, const ScenarioRegistry&) -> Action {
        return [](ScenarioContext&) {
            sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(locker);
            // Cleared so that the check at the end of the test does not close the connection
            // twice.
            locker = nullptr;
        };
    });
    const std::string start = "call Probe.Add\nexpect pref Clicks 1\nwait 0.1\nexpect pref Clicks 1\ntest-lock-save\n"
                              "call Probe.Add\nexpect pref Clicks 2\nwait 0.1\n";
    EXPECT_EQ(failureOf(start + "expect pref Clicks 2\n"),
              "scenario failed at line 9: expected pref 'Clicks' to be 2, found 2 in memory only: the save file "
              "refused it, so it is not saved");
    // This script stopped before any unlock, so the connection is still open. Closing it rolls
    // back its transaction and frees the file before the folder is removed.
    sqlite3_close_v2(locker);
    locker = nullptr;
    fs::remove_all(saves());
    // What the file holds is not 2; frames alone do not retry the write (a flush does).
    EXPECT_EQ(failureOf(start + "test-unlock-save\nwait 0.1\nexpect not pref Clicks 2\nexpect pref Clicks 2\n"),
              "scenario failed at line 12: expected pref 'Clicks' to be 2, found 2 in memory only: the save file "
              "refused it, so it is not saved");
    // Still open only if the script stopped before its unlock step.
    if (locker != nullptr) sqlite3_close_v2(locker);
    locker = nullptr;
}

TEST_F(ScenarioRun, RunWithoutScriptStopsAtTheFrameCapOrWhenTheGameQuits)
{
    // Opens the store anew on each call, so it reads what the finished run left in the file.
    const auto framesSaved = [&] { return PreferenceStore::open(saves())->getInt("Frames"); };
    const std::vector<std::string> base = {"--headless", "--save-dir", saves().string()};

    auto args = base;
    args.insert(args.end(), {"--frames", "30"});
    EXPECT_EQ(runBuswayWith(args, testDefaults(saves())).code, 0);
    EXPECT_EQ(framesSaved(), 30) << "the scene ends with the run and its saves are kept";

    PreferenceStore::open(saves())->setInt("QuitAtFrame", 12);
    // No frame cap is given here, so the run ends through Probe's own quit on its twelfth update.
    // `frames` starts from 0 again and 12 replaces the saved 30.
    EXPECT_EQ(runBuswayWith(base, testDefaults(saves())).code, 0);
    EXPECT_EQ(framesSaved(), 12);
}

}  // namespace
}  // namespace bw::test
