/*
 * Runs fixture scenes and inline JSON through the loader into the test's world, then checks the
 * objects, poses, hook calls and error messages that result. loadFixture reads a scene from the
 * fixtures folder, while loadText parses inline text under the name Test.json, which is why that
 * name opens the error messages. Hook order is read from the shared trace(), which Gauge appends
 * to and the fixture clears before each test. The failure tests also count the objects left in the
 * world, because a refused scene must leave none.
 */
#include "SceneTestSupport.h"

#include <gmock/gmock.h>

namespace bw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class SceneLoaderTest : public SceneTest {
protected:
    // Passes on the list from instantiateScene, which holds the roots in file order; tests that
    // need a child look it up by path instead.
    std::vector<ObjRef> loadFixture(const std::string& name)
    {
        return instantiateScene(world, SceneFile::read(fixtureContent() / "scenes" / (name + ".json")));
    }
};

TEST_F(SceneLoaderTest, FillsEveryFieldKindAndForwardReferences)
{
    loadFixture("Fields");
    const Gauge& panel = component<Gauge>("Panel");
    const Gauge& dial = component<Gauge>("Dial");
    const Label& panelLabel = component<Label>("Panel");
    const Label& dialLabel = component<Label>("Dial");
    const ObjRef panelRef = resolvePath(world, "Panel");
    const ObjRef dialRef = resolvePath(world, "Dial");

    EXPECT_TRUE(panel.on);
    EXPECT_EQ(panel.steps, -3);
    EXPECT_DOUBLE_EQ(panel.speed, 2.5);
    EXPECT_EQ(panel.label, "Menu/Title");
    EXPECT_EQ(panel.offset, (Vec3{1, 2.5, -3}));
    // The alpha is 128 of 255 steps, about 0.502; the .0 keeps this from being an integer
    // division, which would give 0.
    EXPECT_EQ(panel.tint, (Color{1, 0, 0, 128 / 255.0}));
    EXPECT_EQ(panel.target, resolvePath(world, "Panel/Needle"));
    // "Dial" comes later in the file: forward references by id and by path.
    EXPECT_EQ(panel.next.tryGet(), &dialLabel);
    // ElementsAre checks length and order too, so the empty reference has to keep its place at
    // index 2 instead of being dropped. The second entry shows that an object may refer to itself.
    EXPECT_THAT(panel.targets.items(), ElementsAre(dialRef, panelRef, ObjRef{}));
    ASSERT_EQ(panel.chain.size(), 2u);
    // Comparing addresses shows that each entry reaches the very Label in this world, not an equal
    // one elsewhere.
    EXPECT_EQ(panel.chain[0].tryGet(), &dialLabel);
    EXPECT_EQ(panel.chain[1].tryGet(), &panelLabel);

    EXPECT_EQ(dial.tint, (Color{0, 0.5, 1, 1}));
    EXPECT_TRUE(dial.target.isNull());
    EXPECT_TRUE(dial.next.isNull());
}

TEST_F(SceneLoaderTest, SetsLocalPosesAndTags)
{
    const auto roots = loadFixture("Poses");
    ASSERT_EQ(roots.size(), 2u);
    const GameObject& stop = roots[0].get();
    EXPECT_EQ(stop.tag(), "BusStop");
    EXPECT_EQ(stop.localPosition(), (Vec3{1, 2, 3}));
    // The angle between the two is checked, not the four numbers, because q and -q stand for the
    // same rotation.
    EXPECT_NEAR(angleBetween(stop.localRotation(), Quat::euler(0, 90, 0)), 0, 1e-9);
    EXPECT_EQ(stop.localScale(), (Vec3{2, 2, 2}));

    // The child's pose is local: one unit ahead, scaled by 2, turned 90 degrees about Y.
    const GameObject& sign = resolvePath(world, "Stop/Sign").get();
    EXPECT_EQ(sign.localPosition(), (Vec3{0, 0, 1}));
    // Traced through the parent: (0, 0, 1) scaled by 2 is (0, 0, 2), the quarter turn about Y
    // makes it (2, 0, 0), and adding the parent's (1, 2, 3) gives (3, 2, 3).
    const Vec3 p = sign.position();
    EXPECT_NEAR(p.x, 3, 1e-9);
    EXPECT_NEAR(p.y, 2, 1e-9);
    EXPECT_NEAR(p.z, 3, 1e-9);

    // A quaternion is taken as given, normalised: 90 degrees about Z.
    const GameObject& shelter = roots[1].get();
    EXPECT_EQ(shelter.tag(), "Untagged");
    EXPECT_NEAR(angleBetween(shelter.localRotation(), Quat::euler(0, 0, 90)), 0, 1e-6);
}

TEST_F(SceneLoaderTest, InactiveObjectsCreateTheirComponentsOnlyWhenActivated)
{
    loadFixture("Inactive");
    // The components exist, but no hook ran for them; a disabled one is created, not enabled.
    ASSERT_NE(resolvePath(world, "Closed/Inner")->getComponent<Gauge>(), nullptr);
    EXPECT_FALSE(resolvePath(world, "Closed")->activeSelf());
    EXPECT_FALSE(resolvePath(world, "Closed/Inner")->activeInHierarchy());
    EXPECT_THAT(trace(), ElementsAre("create:Open open"));
    EXPECT_FALSE(component<Gauge>("Open").enabled());

    // Drops the line from loading, so that the next check sees just the hooks that the activation
    // sets off.
    trace().clear();
    resolvePath(world, "Closed")->setActive(true);
    // Activation reaches the child as well, parent first, and each component is both created and
    // enabled before the next object has its turn.
    EXPECT_THAT(trace(), ElementsAre("create:Closed closed", "enable:Closed closed", "create:Closed/Inner inner",
                                     "enable:Closed/Inner inner"));
}

TEST_F(SceneLoaderTest, HooksRunInFileOrderOnceEveryFieldIsFilled)
{
    // In a trace line the part after the arrow is the text of the Label that `next` points at:
    // "a1->tC" is the Gauge labelled a1 seeing the text tC. The order is depth first: both
    // components of A, then its child B, then C, with create and enable paired for each component.
    loadFixture("Hooks");
    // Each onCreate already sees the text its `next` points at, also on
    // objects and components further down the file.
    EXPECT_THAT(trace(), ElementsAre("create:A a1->tC", "enable:A a1", "create:A a2->tA", "enable:A a2",
                                     "create:A/B b->tB", "enable:A/B b", "create:C c->tB", "enable:C c"));
}

TEST_F(SceneLoaderTest, ErrorsNameTheFileObjectClassAndFieldAndLeaveNothingBehind)
{
    // One broken scene text and the part of the message it must produce. `message` is matched as a
    // substring, so rows may leave out the leading file name or the end of a long list.
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"malformed file", "{\n  \"objects\": [\n    { \"name\": \"A\", }\n  ]\n}",
         "Test.json:3:20: syntax error while parsing object key"},
        {"no object list", R"({"things": []})", "Test.json: unknown top-level key 'things'"},
        {"unknown class, after a surviving root",
         R"({"objects": [{"name": "Keep", "survivesLoads": true},
                         {"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
         "Test.json: object 'A/B': components[0]: unknown component class 'Nope'"},
        {"abstract class", R"({"objects": [{"name": "A", "components": [{"type": "Shape"}]}]})",
         "object 'A': Shape: an abstract class cannot be created"},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "colour": 1}]}]})",
         "object 'A': Gauge.colour: unknown field (fields: on, steps, speed,"},
        {"static field", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "createdCount": 1}]}]})",
         "object 'A': Gauge.createdCount: a static field cannot be set from a scene"},
        {"wrong value type", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "steps": "three"}]}]})",
         "object 'A': Gauge.steps: expected an integer, found a text (\"three\")"},
        {"wrong type in a list",
         R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "targets": ["A", 3]}]}]})",
         "object 'A': Gauge.targets[1]: expected a reference (a path, \"#id\" or null), found an integer (3)"},
        {"wrong type of enabled", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "enabled": 1}]}]})",
         "object 'A': Gauge.enabled: expected a bool, found an integer (1)"},
        {"missing reference",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Gauge", "target": "A/Nope"}]}]}]})",
         "Test.json: object 'A/B': Gauge.target: no object 'A/Nope' in this file"},
        {"reference outside the file",
         R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "target": "Existing"}]}]})",
         "object 'A': Gauge.target: no object 'Existing' in this file"},
        {"missing id", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "chain": [null, "#ghost"]}]}]})",
         "object 'A': Gauge.chain[1]: no object with id 'ghost' in this file"},
        {"component missing on the referenced object",
         R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "next": "B"}]}, {"name": "B"}]})",
         "object 'A': Gauge.next: object 'B' has no Label component"},
        {"duplicate id", R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
         "object 'B': id 'x' is already used by 'A'"},
        {"missing name", R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"tag": "T"}]}]})",
         "object 'A/children[1]': missing 'name'"},
        {"name with a slash", R"({"objects": [{"name": "A/B"}]})", "object 'objects[0]': name 'A/B' contains '/'"},
        {"name not a text", R"({"objects": [{"name": "A", "children": [{"name": 5}]}]})",
         "object 'A/children[0]': name: expected a text, found an integer (5)"},
        {"type not a text", R"({"objects": [{"name": "A", "components": [{"type": "Gauge"}, {"type": 3}]}]})",
         "object 'A': components[1].type: expected a text, found an integer (3)"},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": "red"}]})", "object 'A': unknown key 'colour'"},
        {"key given twice", R"({"objects": [{"name": "A", "tag": "x", "tag": "y"}]})",
         "object 'A': key 'tag' is given twice"},
        {"field given twice", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "steps": 1, "steps": 2}]}]})",
         "object 'A': Gauge: key 'steps' is given twice"},
        {"components not a list", R"({"objects": [{"name": "A", "components": {"type": "Gauge"}}]})",
         "object 'A': components: expected a list, found an object"},
        {"bad position", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         "object 'A': position: expected a vector [x, y, z] of finite numbers, found a list ([1,2])"},
        {"rotation and quaternion", R"({"objects": [{"name": "A", "rotation": [0, 0, 0], "quaternion": [0, 0, 0, 1]}]})",
         "object 'A': give either 'rotation' or 'quaternion', not both"},
        {"survivor below the root", R"({"objects": [{"name": "A", "children": [{"name": "B", "survivesLoads": true}]}]})",
         "object 'A/B': survivesLoads: only a root object can survive loads"},
    };
    // Lives in the world but in none of the texts, so the row that refers to it shows that
    // references are resolved within the file alone. It is also the one object that every row must
    // leave in place.
    world.createObject("Existing");
    for (const Case& c : cases) {
        // All rows share the same expectations below, so the label is what tells which row failed.
        SCOPED_TRACE(c.what);
        try {
            loadText(c.text);
            // Does not end the test, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const SceneError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        // Just Existing is left. This covers objects built before the error was met, even a root
        // marked survivesLoads.
        EXPECT_EQ(world.objectCount(), 1u);
        // The trace is not cleared between rows, so a hook that ran for any refused scene would
        // show up here and in each later row.
        EXPECT_THAT(trace(), ElementsAre());
    }
}

// Objects nested 50,000 deep, or a field value of deeply nested lists, would
// run the loader and its error messages off the stack: refused where the
// nesting goes too deep.
TEST_F(SceneLoaderTest, NestingTooDeepIsRefusedAtItsLine)
{
    // None of the three texts is ever closed, so each is a syntax error as well; the expected
    // message shows that the depth limit is what gets reported. The last one needs only 300
    // brackets to pass the limit of 256.
    std::string objects = R"({"objects": [)";
    // Each round opens an object and a list, so 50,000 rounds go about 100,000 levels deep, one
    // line per round.
    for (int i = 0; i < 50'000; ++i) objects += "\n" R"({"name": "A", "children": [)";
    std::string value = R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "steps":)";
    value += "\n" + std::string(100'000, '[');
    // Too deep further on than a syntax error: still refused for the nesting.
    const std::string brokenFirst = R"({"objects": [{"name": "A",, "x": )" + std::string(300, '[');
    for (const std::string& text : {objects, value, brokenFirst}) {
        try {
            loadText(text);
            ADD_FAILURE() << "no error";
        } catch (const SceneError& e) {
            EXPECT_THAT(e.what(), ::testing::StartsWith("Test.json:"));
            EXPECT_THAT(e.what(), HasSubstr("lists and objects nested more than 256 deep"));
        }
    }
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(SceneLoaderTest, ResolvePathTakesAPathElseTheFirstObjectOfThatName)
{
    loadFixture("Inactive");
    // Looked up by exact path first, to have a known reference that the results of resolvePath can
    // be compared with.
    const ObjRef inner = world.findByPath("Closed/Inner");
    ASSERT_FALSE(inner.isNull());
    EXPECT_EQ(resolvePath(world, "Closed/Inner"), inner);
    EXPECT_EQ(resolvePath(world, "Inner"), inner);  // by name, though inactive
    EXPECT_EQ(resolvePath(world, "Open"), world.findByPath("Open"));
    // An unknown path and an empty text both give a null reference, not an exception.
    EXPECT_TRUE(resolvePath(world, "Closed/Nope").isNull());
    EXPECT_TRUE(resolvePath(world, "").isNull());
}

}  // namespace
}  // namespace bw::test
