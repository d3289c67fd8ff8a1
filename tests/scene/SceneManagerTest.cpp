/*
 * Drives a SceneManager through its three ways of loading: at once with loadNow, at the end of the
 * frame with loadScene, and over several frames with loadSceneAsync. Each test adds the manager to
 * a World, asks for scenes and steps the world, since queued loads take effect only as frames run.
 * The outcome is read from the active scene's name, the objects found by path, the handle of a
 * background load and the shared Log, which tests clear before counting errors. Other tests write
 * their own build list and scene files to a temporary folder.
 */
#include "SceneTestSupport.h"

#include <gmock/gmock.h>

#include <fmt/format.h>

namespace bw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr double kFrame = 1.0 / 60;

class SceneManagerTest : public SceneTest {
protected:
    // The manager is handed the same world that holds it as a system, which is what lets
    // SceneManager::of find it later.
    SceneManager& addManager(const std::filesystem::path& content = fixtureContent())
    {
        return world.addSystem<SceneManager>(world, content);
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    bool exists(std::string_view path) { return !resolvePath(world, path).isNull(); }
};

TEST_F(SceneManagerTest, ReadsTheBuildListAndIsFoundThroughTheWorld)
{
    // Before a manager is added the lookup throws instead of returning null.
    EXPECT_THROW(SceneManager::of(world), std::logic_error);
    SceneManager& scenes = addManager();
    EXPECT_EQ(&SceneManager::of(world), &scenes);
    EXPECT_EQ(scenes.buildScenes().front(), "Lobby");
    // Adding the manager reads the build list but loads nothing, so the active scene's name is
    // empty until the first load.
    EXPECT_EQ(scenes.activeScene(), "");

    scenes.loadFirstScene();
    EXPECT_EQ(scenes.activeScene(), "Lobby");
    EXPECT_TRUE(exists("Hall"));

    // The game's own list must stay readable.
    World other;
    // Built directly on a separate world, so the manager under test is not disturbed. A bad list
    // would throw from this constructor.
    const SceneManager game(other, std::filesystem::path(BUSWAY_SOURCE_DIR) / "content");
    EXPECT_FALSE(game.buildScenes().empty());
}

TEST_F(SceneManagerTest, BadBuildListsNameTheFile)
{
    struct Case {
        const char* text;  // null: no build.json at all
        const char* message;
    };
    // Positions are line and column: in the text with the trailing comma, column 17 is the closing
    // bracket, where a value was expected.
    const Case cases[] = {
        {nullptr, "build.json: cannot open the file"},
        {"{\"scenes\": [\"A\",]}", "build.json:1:17: syntax error"},
        {R"({"scenes": "A"})", "build.json: \"scenes\" must be a list of scene names"},
        {R"({"scenes": []})", "build.json: \"scenes\" is empty"},
        {R"({"scenes": ["A", 3]})", "build.json: scenes[1]: expected a scene name, found 3"},
        {R"({"scenes": ["A", "A"]})", "build.json: scenes[1]: 'A' is listed twice"},
        {R"({"scenes": ["A"], "first": "A"})", "build.json: unknown key 'first'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempDir dir;
        // With null text the folder stays empty, which is the missing-file case.
        if (c.text != nullptr) dir.write("build.json", c.text);
        try {
            SceneManager scenes(world, dir.path());
            ADD_FAILURE() << "no error";
        } catch (const SceneError& e) {
            // Joining the folder with the message text gives one string that starts with the
            // file's full path, so the error must name the exact file and not just build.json.
            EXPECT_THAT(e.what(), HasSubstr((dir.path() / c.message).string()));
        }
    }
}

TEST_F(SceneManagerTest, ASceneOutsideTheBuildLogsOneErrorAndChangesNothing)
{
    SceneManager& scenes = addManager();
    scenes.loadNow("Lobby");
    Log::get().clear();

    scenes.loadNow("Nowhere");
    scenes.loadScene("Nowhere");
    // A refused background load still returns a handle, which reports itself abandoned and never
    // done.
    const auto async = scenes.loadSceneAsync("Nowhere");
    steps(10);

    // Three requests, one error each. The ten frames before this show that a refused request is
    // not retried and logged again.
    EXPECT_EQ(Log::get().errorCount(), 3u);
    EXPECT_TRUE(Log::get().contains("scene 'Nowhere' is not in the build's scene list"));
    EXPECT_TRUE(async->abandoned());
    EXPECT_FALSE(async->isDone());
    EXPECT_EQ(scenes.activeScene(), "Lobby");
    EXPECT_TRUE(exists("Hall"));
}

TEST_F(SceneManagerTest, DirectLoadEndsTheOldSceneAtTheEndOfTheFrameAndKeepsSurvivors)
{
    SceneManager& scenes = addManager();
    scenes.loadNow("Lobby");
    steps(30);  // half a second: routines and delayed calls under way
    // This reference is taken before the load and used after it, which works only because the
    // survivor is kept as the same component, not rebuilt.
    const Ticker& keeper = component<Ticker>("Keeper");
    EXPECT_GT(component<Ticker>("Hall").ticks, 0);
    EXPECT_EQ(world.routineCount(), 2u);
    EXPECT_TRUE(world.isInvoking(keeper, "Call"));

    // Asked for from a script's onUpdate: the rest of the frame still runs in the old scene.
    const ObjRef hall = resolvePath(world, "Hall");
    // The ticker asks for the scene named in goTo during its next update.
    component<Ticker>("Hall").goTo = "Arena";
    Ticker::lateCalls = 0;
    world.step(kFrame);
    // Both tickers, on Hall and Keeper, still get their late update after the load was requested,
    // so the old scene ends after that phase.
    EXPECT_EQ(Ticker::lateCalls, 2);

    EXPECT_EQ(scenes.activeScene(), "Arena");
    EXPECT_FALSE(hall.alive());
    EXPECT_TRUE(exists("Pitch"));
    EXPECT_TRUE(exists("Keeper/Pocket"));
    EXPECT_EQ(&component<Ticker>("Keeper"), &keeper);
    EXPECT_EQ(world.routineCount(), 1u);  // the survivor's own

    // From here on every delayed call is the survivor's.
    const int ticks = keeper.ticks;
    const int calls = keeper.calls;
    // allCalls is shared by the whole class while calls belongs to one ticker. If the two grow
    // equally, no delayed call of the destroyed Hall still fires.
    Ticker::allCalls = 0;
    steps(30);
    EXPECT_GT(keeper.ticks, ticks);
    EXPECT_GT(keeper.calls, calls);
    EXPECT_EQ(Ticker::allCalls, keeper.calls - calls);
}

TEST_F(SceneManagerTest, AClassStaticValueSurvivesALoad)
{
    SceneManager& scenes = addManager();
    scenes.loadNow("Arena");
    scenes.loadScene("Arena");
    world.step(kFrame);
    // Arena is loaded twice, at once and then at the end of the frame, and the count carries over
    // from the first load instead of starting again.
    EXPECT_EQ(Gauge::createdCount, 2);
    const FieldBinding* field = TypeRegistry::get().find("Gauge")->findField("createdCount");
    ASSERT_NE(field, nullptr);
    // A static field needs no instance, so the binding is read with a null object.
    EXPECT_EQ(std::get<long long>(field->get(nullptr)), 2);
}

TEST_F(SceneManagerTest, OfTwoLoadsAskedForInOneFrameTheLastWins)
{
    enum Kind { Direct, Background };
    struct Case {
        Kind first, second;
    };
    for (const Case c : {Case{Direct, Direct}, Case{Background, Direct}, Case{Direct, Background},
                         Case{Background, Background}}) {
        SCOPED_TRACE(fmt::format("{} then {}", c.first == Direct ? "direct" : "background",
                                 c.second == Direct ? "direct" : "background"));
        World fresh;
        SceneManager& scenes = fresh.addSystem<SceneManager>(fresh, fixtureContent());
        scenes.loadNow("Lobby");
        // Only background requests are made here. A direct one has no handle, so this returns null
        // and the caller makes the loadScene call on the line after.
        auto request = [&](Kind kind, const std::string& name) {
            return kind == Direct ? nullptr : scenes.loadSceneAsync(name);
        };
        const auto first = request(c.first, "Arena");
        if (c.first == Direct) scenes.loadScene("Arena");
        const auto second = request(c.second, "Poses");
        if (c.second == Direct) scenes.loadScene("Poses");
        // The minimum number of frames is enough for a background load of this small file; a
        // direct load is finished after the first.
        for (int i = 0; i < SceneManager::kMinLoadFrames; ++i) fresh.step(kFrame);

        EXPECT_EQ(scenes.activeScene(), "Poses");
        // Pitch belongs to Arena, so finding it would mean that the replaced request had left
        // objects behind.
        EXPECT_TRUE(fresh.findByPath("Pitch").isNull());
        if (first) {
            EXPECT_TRUE(first->abandoned());
        }
        if (second) {
            EXPECT_TRUE(second->isDone());
        }
    }
}

TEST_F(SceneManagerTest, BackgroundLoadWaitsAtNinetyPercentUntilActivationIsAllowed)
{
    SceneManager& scenes = addManager();
    scenes.loadNow("Lobby");
    const auto load = scenes.loadSceneAsync("Arena");
    // Set before any frame runs, so the load cannot activate before the test has seen it wait.
    load->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(load->progress(), 0);

    const int frames = SceneManager::kMinLoadFrames;  // a one-object file takes the minimum
    for (int k = 1; k <= frames; ++k) {
        world.step(kFrame);
        // Progress rises in equal steps to 0.9 and not to 1: halfway through the frames it is
        // 0.45, and the last tenth is reserved for activation.
        EXPECT_FLOAT_EQ(load->progress(), 0.9f * k / frames);
    }
    steps(20);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(scenes.activeScene(), "Lobby");
    EXPECT_TRUE(exists("Hall"));

    load->allowSceneActivation = true;
    // Reading is already complete, so a single frame after permission is enough to switch scenes.
    world.step(kFrame);
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1);
    EXPECT_EQ(scenes.activeScene(), "Arena");
    EXPECT_FALSE(exists("Hall"));
    EXPECT_TRUE(exists("Keeper"));
}

TEST_F(SceneManagerTest, BackgroundLoadTakesFramesInProportionToTheObjectCount)
{
    const std::size_t perFrame = SceneManager::kObjectsPerFrame;
    struct Case {
        std::size_t objects;
        int frames;
    };
    // Frames are the object count divided by perFrame, rounded up, but never below the minimum.
    // Seven full batches take 7 frames, and one object more takes 8.
    for (const Case c : {Case{1, SceneManager::kMinLoadFrames}, Case{perFrame * 7, 7}, Case{perFrame * 7 + 1, 8}}) {
        SCOPED_TRACE(c.objects);
        TempDir dir;
        dir.write("build.json", R"({"scenes": ["Start", "Many"]})");
        dir.write("scenes/Start.json", R"({"objects": []})");
        // Counted with children: one root holding the rest.
        std::string children;
        // Starts at 1 because Root counts as an object too. Doubled braces print as single ones,
        // so the second pass adds ,{"name": "N2"}.
        for (std::size_t i = 1; i < c.objects; ++i) children += fmt::format("{}{{\"name\": \"N{}\"}}", i > 1 ? "," : "", i);
        dir.write("scenes/Many.json", fmt::format(R"({{"objects": [{{"name": "Root", "children": [{}]}}]}})", children));

        World fresh;
        SceneManager& scenes = fresh.addSystem<SceneManager>(fresh, dir.path());
        scenes.loadNow("Start");
        const auto load = scenes.loadSceneAsync("Many");
        // Stops one frame short, so the checks below pin the exact frame of completion and not
        // just an upper bound.
        for (int k = 1; k < c.frames; ++k) fresh.step(kFrame);
        EXPECT_FALSE(load->isDone());
        fresh.step(kFrame);
        EXPECT_TRUE(load->isDone());
        // Start holds no objects, so the world's count is exactly that of the loaded file.
        EXPECT_EQ(fresh.objectCount(), c.objects);
    }
}

TEST_F(SceneManagerTest, ABrokenFileInTheBackgroundIsAbandonedAndTheSceneGoesOn)
{
    SceneManager& scenes = addManager();
    scenes.loadNow("Lobby");
    Log::get().clear();
    const auto load = scenes.loadSceneAsync("Broken");
    // Already abandoned before any frame has run: the file is parsed during the request itself.
    EXPECT_TRUE(load->abandoned());
    EXPECT_EQ(Log::get().errorCount(), 1u);
    EXPECT_TRUE(Log::get().contains("scenes/Broken.json:3:23: syntax error"));

    steps(20);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(scenes.activeScene(), "Lobby");
    EXPECT_TRUE(exists("Hall"));
}

TEST_F(SceneManagerTest, FailedLoadsReportTheFileAndWhatIsLeft)
{
    SceneManager& scenes = addManager();
    scenes.loadNow("Lobby");

    // Unreadable: the running scene stays.
    EXPECT_THAT([&] { scenes.loadNow("Broken"); },
                ::testing::ThrowsMessage<SceneError>(HasSubstr("scenes/Broken.json:3:23")));
    // Parsing comes before the old scene is ended, which is why a syntax error costs nothing.
    EXPECT_EQ(scenes.activeScene(), "Lobby");
    EXPECT_TRUE(exists("Hall"));

    // Readable but unbuildable: the old scene has ended, only survivors remain.
    EXPECT_THAT([&] { scenes.loadNow("BadRef"); },
                ::testing::ThrowsMessage<SceneError>(HasSubstr(
                    "scenes/BadRef.json: object 'Door': Gauge.target: no object 'Door/Handle' in this file")));
    // The name is empty because neither scene is active: the old one has ended and the new one
    // failed. Door is gone as well, so a half-built scene is not left behind.
    EXPECT_EQ(scenes.activeScene(), "");
    EXPECT_FALSE(exists("Hall"));
    EXPECT_FALSE(exists("Door"));
    EXPECT_TRUE(exists("Keeper"));

    // The same at the end of a frame is logged, not thrown.
    scenes.loadNow("Arena");
    Log::get().clear();
    // The request itself does not throw; the failure surfaces during the step, where no caller
    // could catch it for this request.
    scenes.loadScene("BadRef");
    world.step(kFrame);
    EXPECT_EQ(Log::get().errorCount(), 1u);
    EXPECT_TRUE(Log::get().contains("scenes/BadRef.json: object 'Door': Gauge.target"));
    EXPECT_EQ(scenes.activeScene(), "");
    EXPECT_FALSE(exists("Pitch"));
}

// Reloads reuse the parsed file while its bytes stay the same; any edit,
// even one that keeps the size, is read, and a broken edit is reported.
TEST_F(SceneManagerTest, AFileIsParsedAgainOnlyWhenItsBytesChange)
{
    TempDir content;
    content.write("build.json", R"({"scenes": ["Yard"]})");
    const auto yard = [](const char* name) { return fmt::format(R"({{"objects": [{{"name": "{}"}}]}})", name); };
    content.write("scenes/Yard.json", yard("Gate"));
    SceneManager& scenes = addManager(content.path());
    const std::filesystem::path file = scenes.scenePath("Yard");

    const auto first = SceneFile::readCached(file);
    // Comparing the returned handles tells whether the parsed result was shared or made anew.
    EXPECT_EQ(SceneFile::readCached(file), first);
    scenes.loadNow("Yard");
    scenes.loadNow("Yard");
    EXPECT_TRUE(exists("Gate"));
    // One object after two loads: the second replaced the first scene's Gate, and reusing the
    // parsed file did not add a second.
    EXPECT_EQ(world.objectCount(), 1u);

    // Gate and Gato have the same length, so a check of the file size alone would miss this edit.
    content.write("scenes/Yard.json", yard("Gato"));
    EXPECT_NE(SceneFile::readCached(file), first);
    scenes.loadNow("Yard");
    EXPECT_TRUE(exists("Gato"));
    EXPECT_FALSE(exists("Gate"));

    content.write("scenes/Yard.json", R"({"objects": [)");
    EXPECT_THROW(scenes.loadNow("Yard"), SceneError);
    // The broken file must not fall back to the cached parse, yet the running scene stays as it
    // was.
    EXPECT_TRUE(exists("Gato"));
    // The failed read must not stick: once the file is valid again, the next load picks it up.
    content.write("scenes/Yard.json", yard("Gate"));
    scenes.loadNow("Yard");
    EXPECT_TRUE(exists("Gate"));
}

}  // namespace
}  // namespace bw::test
