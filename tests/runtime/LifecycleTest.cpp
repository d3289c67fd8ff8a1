/*
 * Checks when a World calls script and system hooks, and how activation, destruction, scene
 * unloading, lookup and poses behave around them. Recorder scripts append "label.hook" lines to
 * one process-wide journal; a test changes the world, steps it, then compares what take() returns
 * with the expected lines. Because take() also empties the journal, each comparison covers just
 * the events since the one before, and tests call it once after setup to drop the creation hooks.
 * Labels must be set inside a batch, since the create and enable hooks run when the batch ends.
 */
#include "Recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace bw;
using namespace bw::test;

namespace {

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The journal and the log outlive a test, so lines left by an earlier one would show up in
        // this one's expectations.
        journal().clear();
        Log::get().setEcho(false);
        Log::get().clear();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) w.step(1.0 / 60);
    }
    // The journal so far, without physics steps unless asked.
    std::vector<std::string> take(bool withFixed = false)
    {
        // Frames of 1/60 s and physics steps of 1/50 s do not line up, so some frames have no
        // physics step. Leaving those lines out keeps the expected lists the same whichever frame
        // is looked at.
        std::vector<std::string> j;
        for (auto& l : journal())
            if (withFixed || l.find(".fixed") == std::string::npos) j.push_back(l);
        // Physics lines that were filtered out are dropped here too; a later take(true) does not
        // bring them back.
        journal().clear();
        return j;
    }
    World w;
};

using Lines = std::vector<std::string>;

TEST_F(Lifecycle, HooksRunInCreationOrderAndPhaseOrder)
{
    ObjRef a = w.createObject("A");
    ObjRef b = w.createObject("B");
    // Both components are added before any hook runs. Without the batch the create lines would be
    // noted before the labels are set.
    w.beginBatch();
    auto& ra = a->addComponent<Recorder>();
    ra.label = "a";
    auto& rb = b->addComponent<Recorder>();
    rb.label = "b";
    w.endBatch();
    EXPECT_EQ(take(), (Lines{"a.create", "a.enable", "b.create", "b.enable"}));

    w.step(1.0 / 50);  // exactly one physics step
    // Each phase passes over both objects before the next phase begins, whereas in the batch above
    // a component got create and enable together before the next one's turn.
    EXPECT_EQ(take(true), (Lines{"a.start", "b.start", "a.fixed", "b.fixed", "a.update", "b.update", "a.late", "b.late"}));
}

// Runs a step of its own in onUpdate, after noting it.
class Switcher : public Recorder {
public:
    // Left empty, it makes a Switcher behave like a plain Recorder, which the first rounds of the
    // test rely on.
    std::function<void()> action;
    void onUpdate() override
    {
        note("update");
        if (action) action();
    }
};

// Per-frame hooks reach only live components, always in creation order,
// and follow at once what a hook switches on or off during the frame.
TEST_F(Lifecycle, FrameHooksReachLiveComponentsInCreationOrder)
{
    TypeRegistry::get().add<Switcher>("Switcher");
    std::vector<Recorder*> r;
    for (const char* label : {"a", "b", "c", "d", "e", "f"}) {
        ObjRef o = w.createObject(label);
        w.beginBatch();
        // Only a and e become Switchers, at indexes 0 and 4; the casts further down depend on this
        // choice.
        Recorder& rec = label[0] == 'a' || label[0] == 'e' ? o->addComponent<Switcher>() : o->addComponent<Recorder>();
        rec.label = label;
        w.endBatch();
        r.push_back(&rec);
    }
    // Runs one frame and returns the labels that got onUpdate, in call order: "a.update" becomes
    // "a", while start and late lines are skipped.
    auto updates = [&] {
        frames(1);
        std::vector<std::string> out;
        for (const std::string& l : take())
            if (l.ends_with(".update")) out.push_back(l.substr(0, l.find('.')));
        return out;
    };
    EXPECT_EQ(updates(), (Lines{"a", "b", "c", "d", "e", "f"}));

    // b is switched off through its component and d through its object. Both ways must remove it
    // from the frame, and switching back on must return it to its creation place, not to the end.
    r[1]->setEnabled(false);
    r[3]->gameObject().setActive(false);
    EXPECT_EQ(updates(), (Lines{"a", "c", "e", "f"}));
    r[3]->gameObject().setActive(true);
    r[1]->setEnabled(true);
    EXPECT_EQ(updates(), (Lines{"a", "b", "c", "d", "e", "f"}));

    // During the frame: a switches c off and d back on (d is later, so it
    // runs); e switches c back on and b off (both already passed or skipped).
    r[3]->setEnabled(false);
    static_cast<Switcher*>(r[0])->action = [&] {
        r[2]->setEnabled(false);
        r[3]->setEnabled(true);
    };
    static_cast<Switcher*>(r[4])->action = [&] {
        r[2]->setEnabled(true);
        r[1]->gameObject().setActive(false);
        // f comes after e in the order, so switching its object off here still keeps it out of
        // this frame. b has already run by now and stays in the result, and c's turn has passed,
        // so enabling it changes nothing until the next frame.
        r[5]->gameObject().setActive(false);
    };
    EXPECT_EQ(updates(), (Lines{"a", "b", "d", "e"}));
}

TEST_F(Lifecycle, ActivationFollowsAncestors)
{
    ObjRef parent = w.createObject("P");
    ObjRef child = w.createObject("C", parent);
    addRecorder(w, child, "c");
    take();

    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(take(), (Lines{"c.disable"}));
    frames(2);
    EXPECT_TRUE(take().empty()) << "an inactive object gets no frame hooks";

    // The child is already inactive through its parent, so clearing its own flag notes nothing.
    // The next check covers this call as well as the parent's return.
    child->setActive(false);
    parent->setActive(true);
    EXPECT_TRUE(take().empty()) << "the child's own flag still holds it back";
    child->setActive(true);
    EXPECT_EQ(take(), (Lines{"c.enable"}));
}

TEST_F(Lifecycle, InactiveObjectIsCreatedOnlyWhenFirstActivated)
{
    ObjRef o = w.createObject("O");
    // The object is inactive before the component is added, so even onCreate is held back; it runs
    // at the first activation, not when the batch ends.
    o->setActive(false);
    addRecorder(w, o, "o");
    frames(1);
    EXPECT_TRUE(take().empty());
    o->setActive(true);
    frames(1);
    Lines j = take();
    // Guards the indexing below. Update and late lines follow the first three and are not
    // compared.
    ASSERT_GE(j.size(), 3u);
    EXPECT_EQ((Lines{j[0], j[1], j[2]}), (Lines{"o.create", "o.enable", "o.start"}));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNotStartedUntilEnabled)
{
    ObjRef o = w.createObject("O");
    w.beginBatch();
    auto& r = o->addComponent<Recorder>();
    r.label = "r";
    // Unlike an inactive object, a disabled component on an active object does get onCreate; only
    // enable, start and the frame hooks wait for it to be enabled.
    r.setEnabled(false);
    w.endBatch();
    frames(1);
    EXPECT_EQ(take(), (Lines{"r.create"}));
    r.setEnabled(true);
    frames(1);
    EXPECT_EQ(take(), (Lines{"r.enable", "r.start", "r.update", "r.late"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrameWithChildren)
{
    ObjRef p = w.createObject("P");
    ObjRef c = w.createObject("C", p);
    addRecorder(w, p, "p");
    addRecorder(w, c, "c");
    frames(1);
    take();
    w.destroy(p);
    EXPECT_TRUE(p.alive()) << "still there until the frame ends";
    EXPECT_TRUE(take().empty());
    frames(1);
    Lines j = take();
    // The doomed objects still get a full frame first. Then disable runs from parent to child, and
    // destroy from child to parent, so a parent's onDestroy comes after its child's.
    EXPECT_EQ(j, (Lines{"p.update", "c.update", "p.late", "c.late", "p.disable", "c.disable", "c.destroy",
                        "p.destroy"}));
    EXPECT_FALSE(p.alive());
    EXPECT_FALSE(c.alive());
    EXPECT_THROW(p->name(), MissingReference);
    EXPECT_EQ(w.objectCount(), 0u);
}

TEST_F(Lifecycle, ExceptionInHookIsLoggedOnceAndEndsOnlyThatCall)
{
    ObjRef a = w.createObject("Bus");
    ObjRef b = w.createObject("Stop");
    auto& ra = addRecorder(w, a, "a");
    addRecorder(w, b, "b");
    // Recorder notes the hook before it throws, so "a.update" is still in the journal. What the
    // test looks for is that b's update and a's own late update follow it.
    ra.throwIn = "update";
    take();
    frames(1);
    EXPECT_EQ(take(), (Lines{"a.start", "b.start", "a.update", "b.update", "a.late", "b.late"}));
    ASSERT_EQ(Log::get().errorCount(), 1u);
    const std::string& line = Log::get().lines().back().text;
    // The logged line has to name the script class, the object, the hook and the exception's text,
    // so that a failure can be traced from the log alone.
    EXPECT_NE(line.find("Recorder"), std::string::npos) << line;
    EXPECT_NE(line.find("'Bus'"), std::string::npos) << line;
    EXPECT_NE(line.find("onUpdate"), std::string::npos) << line;
    EXPECT_NE(line.find("boom in a"), std::string::npos) << line;
}

TEST_F(Lifecycle, UnloadSceneKeepsSurvivorsOnly)
{
    ObjRef keep = w.createObject("Keep");
    ObjRef keepChild = w.createObject("KeepChild", keep);
    ObjRef gone = w.createObject("Gone");
    addRecorder(w, keep, "k");
    addRecorder(w, gone, "g");
    // The child is passed, yet the recorder sits on its parent: no "k" line after the unload shows
    // that the mark reached the root.
    w.dontDestroyOnLoad(keepChild);  // applies to the whole hierarchy
    take();
    w.unloadScene();
    EXPECT_EQ(take(), (Lines{"g.disable", "g.destroy"}));
    EXPECT_TRUE(keep.alive());
    EXPECT_TRUE(keepChild.alive());
    EXPECT_FALSE(gone.alive());
}

TEST_F(Lifecycle, AppPauseReachesActiveScripts)
{
    ObjRef a = w.createObject("A");
    ObjRef b = w.createObject("B");
    addRecorder(w, a, "a");
    addRecorder(w, b, "b");
    b->setActive(false);
    take();
    w.sendAppPause(true);
    w.sendAppPause(false);
    EXPECT_EQ(take(), (Lines{"a.pause", "a.resume"}));
}

// Engine systems that note their hooks; the second overrides one more, the third none.
struct NotingSystem : EngineSystem {
    // The label tells apart several systems that write to the same journal.
    explicit NotingSystem(std::string l) : label(std::move(l)) {}
    void fixedStep(double) override { journal().push_back(label + ".fixed"); }
    void endOfFrame() override { journal().push_back(label + ".end"); }
    std::string label;
};
struct LateNotingSystem : NotingSystem {
    using NotingSystem::NotingSystem;
    void lateUpdate(double) override { journal().push_back(label + ".late"); }
};
struct QuietSystem : EngineSystem {};

TEST_F(Lifecycle, SystemsHearEachHookTheyOverrideInTheOrderAdded)
{
    ObjRef a = w.createObject("A");
    addRecorder(w, a, "a");
    w.addSystem<NotingSystem>("s");
    w.addSystem<QuietSystem>();
    w.addSystem<LateNotingSystem>("l");
    take(true);
    w.step(1.0 / 50);  // exactly one physics step
    // Within a phase the scripts come first, then the systems in the order added. QuietSystem sits
    // between the other two and leaves no trace, and s has no late line because it does not
    // override lateUpdate.
    EXPECT_EQ(take(true),
              (Lines{"a.start", "a.fixed", "s.fixed", "l.fixed", "a.update", "a.late", "l.late", "s.end", "l.end"}));
}

TEST_F(Lifecycle, PhysicsStepsFollowGameTime)
{
    ObjRef a = w.createObject("A");
    addRecorder(w, a, "a");
    auto countFixed = [&] {
        int n = 0;
        // The comparison adds 1 for each matching line. Since take() empties the journal, a count
        // covers just the frames since the previous count.
        for (const auto& l : take(true)) n += l == "a.fixed";
        return n;
    };
    frames(60);
    // 60 frames of 1/60 s are one second of game time, which at 1/50 s a step gives 50 steps. At
    // half speed the same second needs 120 frames.
    EXPECT_EQ(countFixed(), 50);
    w.time().setTimeScale(0);
    frames(60);
    EXPECT_EQ(countFixed(), 0);
    EXPECT_EQ(w.time().deltaTime(), 0);
    w.time().setTimeScale(0.5);
    frames(120);
    EXPECT_EQ(countFixed(), 50);
}

TEST_F(Lifecycle, FindsByPathNameAndClass)
{
    ObjRef canvas = w.createObject("Canvas");
    ObjRef menu = w.createObject("Menu", canvas);
    ObjRef play = w.createObject("Play", menu);
    addRecorder(w, play, "p");
    // Menu's flag makes Play inactive as well. Path lookup still finds it, and name lookup does
    // unless told otherwise, but the lookups by class skip it unless asked to include inactive
    // objects.
    menu->setActive(false);
    EXPECT_EQ(w.findByPath("Canvas/Menu/Play"), play);
    EXPECT_EQ(w.findByPath("Canvas/Nope"), ObjRef{});
    EXPECT_EQ(w.findByName("Play"), play);
    EXPECT_EQ(w.findByName("Play", false), ObjRef{});
    EXPECT_EQ(play->path(), "Canvas/Menu/Play");
    EXPECT_EQ(w.findComponentByTypeName("Recorder"), nullptr);
    EXPECT_NE(w.findComponentByTypeName("Recorder", true), nullptr);
    EXPECT_EQ(w.findObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(w.findObjectOfType<Recorder>(true), nullptr);
}

TEST_F(Lifecycle, PosesComposeThroughParents)
{
    ObjRef p = w.createObject("P");
    ObjRef c = w.createObject("C", p);
    p->setPosition({10, 0, 0});
    p->setEulerAngles({0, 90, 0});
    // The parent's yaw of 90 turns the child's +z offset into +x, so the world position is 10 + 1
    // = 11 on x and 0 on z.
    c->setLocalPosition({0, 0, 1});
    Vec3 wp = c->position();
    EXPECT_NEAR(wp.x, 11, 1e-9);
    EXPECT_NEAR(wp.z, 0, 1e-9);
    c->setPosition({10, 5, -3});
    // The yaw leaves heights alone, so the local y equals the world y of 5; the other local axes
    // are turned.
    EXPECT_NEAR(c->localPosition().y, 5, 1e-9);
    EXPECT_NEAR(c->position().z, -3, 1e-9);
    // Reparenting keeps the world pose.
    c->setParent({});
    EXPECT_NEAR(c->position().x, 10, 1e-9);
    EXPECT_NEAR(c->position().z, -3, 1e-9);
    EXPECT_THROW(p->setParent(p), std::invalid_argument);
}

// The world pose as a walk up the chain gives it, from the local values.
struct ChainPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};
// Recurses to the root, whose local values are its world values, and composes on the way back
// down: the local position is scaled by the parent, then rotated, then moved. Results are compared
// exactly, so regrouping this arithmetic could change the last bits and fail the test.
ChainPose chainPose(const GameObject& o)
{
    const GameObject* parent = o.parent().tryGet();
    if (parent == nullptr) return {o.localPosition(), o.localRotation(), o.localScale()};
    const ChainPose p = chainPose(*parent);
    const Vec3 l = o.localPosition(), s = o.localScale();
    return {p.position + p.rotation * Vec3{l.x * p.scale.x, l.y * p.scale.y, l.z * p.scale.z},
            p.rotation * o.localRotation(), Vec3{s.x * p.scale.x, s.y * p.scale.y, s.z * p.scale.z}};
}

// Kept world poses equal, to the bit, what the chain gives after any change
// above them; an object's world pose version moves exactly when its pose may,
// and its rotation version when its rotation or scale may.
TEST_F(Lifecycle, KeptWorldPosesFollowEveryChangeAboveThem)
{
    ObjRef root = w.createObject("Root");
    ObjRef mid = w.createObject("Mid", root);
    ObjRef leaf = w.createObject("Leaf", mid);
    ObjRef aside = w.createObject("Aside", root);
    ObjRef other = w.createObject("Other");
    root->setPose({3, 1, -2}, Quat::euler({0, 30, 0}));
    mid->setLocalPosition({0.5, 2, 7});
    leaf->setLocalPosition({1, 0, 1});
    leaf->setLocalEulerAngles({10, 0, 5});
    other->setPosition({-40, 0, 9});

    struct Case {
        const char* change;
        std::function<void()> apply;
        bool leafMoves;
        bool leafTurns;  // or changes scale
    };
    // The cases run in order on the same objects, each starting from what the last one left.
    // "leaf's new parent moves" holds only because the case before it put leaf under other, so
    // rows cannot be reordered freely.
    const Case cases[] = {
        {"root moves", [&] { root->setPosition({8, 0, 1}); }, true, false},
        {"mid turns", [&] { mid->setLocalRotation(Quat::euler({0, -75, 12})); }, true, true},
        {"mid moves, then root turns", [&] { mid->setLocalPosition({1, 2, 3}); root->setEulerAngles({0, 10, 0}); },
         true, true},
        {"root turns, then mid moves", [&] { root->setEulerAngles({5, 0, 0}); mid->setLocalPosition({0, 1, 0}); },
         true, true},
        {"mid grows", [&] { mid->setLocalScale({2, 0.5, 3}); }, true, true},
        {"root shrinks", [&] { root->setLocalScale({0.25, 1, 0.5}); }, true, true},
        {"a sibling moves", [&] { aside->setPosition({100, 100, 100}); }, false, false},
        {"an unrelated root moves", [&] { other->setEulerAngles({0, 45, 0}); }, false, false},
        {"leaf changes parent, keeping its world pose", [&] { leaf->setParent(other); }, true, true},
        {"leaf's new parent moves", [&] { other->setPosition({-41, 2, 9}); }, true, false},
        {"its old parent moves", [&] { mid->setPosition({0, 0, 0}); }, false, false},
        {"leaf goes back, keeping its local pose", [&] { leaf->setParent(mid, false); }, true, true},
        {"leaf sets its world position", [&] { leaf->setPosition({4, 4, 4}); }, true, false},
        {"leaf sets its world pose", [&] { leaf->setPose({5, 5, 5}, Quat::euler({0, 90, 0})); }, true, true},
    };
    for (const Case& c : cases) {
        (void)leaf->position();  // read, so that the pose is kept before the change
        const std::uint64_t version = leaf->worldPoseVersion();
        const std::uint64_t rotationVersion = leaf->worldRotationVersion();
        c.apply();
        const ChainPose expected = chainPose(*leaf);
        EXPECT_EQ(leaf->rotation(), expected.rotation) << c.change;  // read first: it may stand alone
        EXPECT_EQ(leaf->lossyScale(), expected.scale) << c.change;
        EXPECT_EQ(leaf->position(), expected.position) << c.change;
        // Checked in both directions: a version that stays put after a move fails, and so does one
        // that changes when only a sibling or an unrelated root moved.
        EXPECT_EQ(leaf->worldPoseVersion() != version, c.leafMoves) << c.change;
        EXPECT_EQ(leaf->worldRotationVersion() != rotationVersion, c.leafTurns) << c.change;
        // Goes through rotation and uneven scale and back. The inverse rounds, hence a tolerance
        // here where the poses above must match exactly.
        const Vec3 back = leaf->inverseTransformPoint(leaf->transformPoint({1, 2, 3}));
        EXPECT_NEAR((back - Vec3{1, 2, 3}).length(), 0, 1e-9) << c.change;
    }
}

TEST_F(Lifecycle, PostedTasksRunOnTheNextFrame)
{
    int ran = 0;
    std::thread t([&] { w.post([&] { ++ran; }); });
    // Joining first makes sure the task has been posted, so a count of 0 means it was queued and
    // not run at once on the posting thread.
    t.join();
    EXPECT_EQ(ran, 0);
    frames(1);
    EXPECT_EQ(ran, 1);
}

}  // namespace
