/*
 * Puts service components into a stepped world and checks what they report: whether they play, how
 * far along they are and what they log. The fixture tests inherit a world from ServiceWorld, which
 * has registered the types, installed the services and cleared the log. They create components
 * through add() and advance time with frames(); a frame is 1/60 s, so expected times are frame
 * counts divided by 60. The ServiceTypes tests use no fixture and therefore call
 * registerServiceTypes() themselves before looking into the registry.
 */
#include "ServicesTestSupport.h"

#include "platform/services/Animator.h"
#include "platform/services/AudioSource.h"
#include "platform/services/Light.h"
#include "platform/services/SequencePlayer.h"

using namespace bw;
using namespace bw::test;

namespace {

class Components : public ServiceWorld {
protected:
    // Adds T with its fields set before its hooks run, as a scene load does.
    template <typename T, typename F>
    T& add(ObjRef object, F&& setup)
    {
        // The open batch holds the hooks back until endBatch(), so they see the fields that setup
        // wrote. Without it a component could wake with its defaults, and a clip meant to wait
        // could start.
        w.beginBatch();
        T& c = object->addComponent<T>();
        setup(c);
        w.endBatch();
        return c;
    }
};

TEST_F(Components, SequencePlaysWithGameTimeAndStopsAtItsEnd)
{
    ObjRef o = w.createObject("Intro");
    auto& seq = add<SequencePlayer>(o, [](SequencePlayer& s) { s.duration = 1; });
    EXPECT_TRUE(seq.isPlaying());
    frames(30);
    EXPECT_NEAR(seq.time(), 0.5, 1e-9);

    // These 30 frames add nothing at scale 0. Of the 60 frames needed, 30 are done and 29 more
    // make 59, one short of the end.
    w.time().setTimeScale(0);
    frames(30);
    EXPECT_NEAR(seq.time(), 0.5, 1e-9) << "a time scale of 0 holds it";
    EXPECT_TRUE(seq.isPlaying());
    w.time().setTimeScale(1);

    frames(29);
    EXPECT_TRUE(seq.isPlaying());
    frames(1);
    EXPECT_FALSE(seq.isPlaying()) << "60 steps of 1/60 reach the end exactly";
    EXPECT_DOUBLE_EQ(seq.time(), 1);
    frames(10);
    EXPECT_DOUBLE_EQ(seq.time(), 1);
}

TEST_F(Components, ACutSceneCameraGlidesOverItsTimelineAndStartsOverEachPlay)
{
    ObjRef scene = w.createObject("Intro");
    auto& seq = add<SequencePlayer>(scene, [](SequencePlayer& s) { s.duration = 2; });
    ObjRef eye = w.createObject("Camera", scene);
    eye->setLocalPosition({10, 5, -10});
    add<SequenceMotion>(eye, [](SequenceMotion& m) {
        m.toPosition = {6, 3, -4};
        m.toRotation = {0, 90, 0};
    });
    frames(1);
    const Vec3 first = eye->localPosition();
    // The whole way is about 7.48 units over 120 frames. At an even pace the first frame would
    // already cover 0.062, so the bound of 0.01 also checks the slow start of the easing.
    EXPECT_LT((first - Vec3{10, 5, -10}).length(), 0.01) << "it starts where the scene placed it";
    frames(59);  // half way: eased, so exactly the middle
    EXPECT_NEAR(seq.time(), 1, 1e-9);
    EXPECT_LT((eye->localPosition() - Vec3{8, 4, -7}).length(), 1e-9);
    EXPECT_NEAR(eye->localEulerAngles().y, 45, 1e-6);
    // Each frame moves a little, never a jump.
    Vec3 last = eye->localPosition();
    for (int i = 0; i < 60; ++i) {
        frames(1);
        // An even pace makes 0.062 a frame; 0.2 leaves room for the faster middle of the easing
        // but not for a snap to the target.
        EXPECT_LT((eye->localPosition() - last).length(), 0.2);
        last = eye->localPosition();
    }
    EXPECT_LT((last - Vec3{6, 3, -4}).length(), 1e-9);
    EXPECT_NEAR(eye->localEulerAngles().y, 90, 1e-6);
    frames(10);
    EXPECT_LT((eye->localPosition() - Vec3{6, 3, -4}).length(), 1e-9) << "it holds at the end";
    // The camera still stands at the target here. If the new play took its start from the current
    // pose, it would stay at {6, 3, -4}, so the pose from before the first play has to be kept.
    scene->setActive(false);
    scene->setActive(true);
    frames(1);
    EXPECT_LT((eye->localPosition() - Vec3{10, 5, -10}).length(), 0.01) << "a new play starts from the placed pose";
}

TEST_F(Components, SequenceRestartsEachTimeItsObjectBecomesActive)
{
    ObjRef parent = w.createObject("Cutscenes");
    ObjRef o = w.createObject("Arrival", parent);
    auto& seq = add<SequencePlayer>(o, [](SequencePlayer& s) { s.duration = 2; });
    frames(30);
    // Only the parent is switched, so the player must follow its activity in the hierarchy. The
    // time stays at 0.5 while inactive and returns to 0 on activation, before any frame runs.
    parent->setActive(false);
    EXPECT_FALSE(seq.isPlaying());
    frames(30);
    EXPECT_NEAR(seq.time(), 0.5, 1e-9) << "it does not advance while inactive";
    parent->setActive(true);
    EXPECT_TRUE(seq.isPlaying());
    EXPECT_EQ(seq.time(), 0);
    frames(6);
    EXPECT_NEAR(seq.time(), 0.1, 1e-9);
}

TEST_F(Components, LoopingSequenceWrapsAround)
{
    auto& seq = add<SequencePlayer>(w.createObject("Lights"), [](SequencePlayer& s) {
        s.duration = 0.5;
        s.loop = true;
    });
    frames(30);
    EXPECT_TRUE(seq.isPlaying());
    EXPECT_NEAR(seq.time(), 0, 1e-9);
    // The time is back at 0 after one round, so 45 frames add 0.75 and another round of 0.5 comes
    // off, leaving 0.25.
    frames(45);
    EXPECT_NEAR(seq.time(), 0.25, 1e-9);
}

TEST_F(Components, ClipStopsByItselfAfterItsLength)
{
    auto& horn = add<AudioSource>(w.createObject("Horn"), [](AudioSource& a) {
        a.clip = "horn";
        a.clipLength = 0.5;
    });
    EXPECT_TRUE(horn.isPlaying()) << "played on awake";
    EXPECT_EQ(horn.playCount(), 1);
    frames(29);
    EXPECT_TRUE(horn.isPlaying());
    frames(1);
    EXPECT_FALSE(horn.isPlaying());

    // The pause comes before any frame, so the place kept is 0. The next 60 frames last twice the
    // clip's length and would have ended it if they counted.
    horn.play();
    horn.pause();
    frames(60);
    EXPECT_TRUE(horn.isPaused());
    horn.unPause();
    frames(15);
    EXPECT_NEAR(horn.time(), 0.25, 1e-9) << "a paused clip keeps its place";
    w.time().setTimeScale(0);
    frames(60);
    EXPECT_TRUE(horn.isPlaying()) << "clips run on game time";
}

TEST_F(Components, LoopingClipPlaysOnUntilItsObjectIsDeactivated)
{
    ObjRef engine = w.createObject("Engine");
    auto& hum = add<AudioSource>(engine, [](AudioSource& a) {
        a.clip = "engine_idle";
        a.clipLength = 1;
        a.loop = true;
    });
    frames(150);
    EXPECT_TRUE(hum.isPlaying());
    EXPECT_NEAR(hum.time(), 0.5, 1e-9);

    engine->setActive(false);
    EXPECT_FALSE(hum.isPlaying());
    EXPECT_EQ(hum.time(), 0);
    Log::get().clear();
    // A refused play leaves a log line and is not counted: the count of 2 below comes from the two
    // activations.
    hum.play();
    EXPECT_FALSE(hum.isPlaying());
    EXPECT_TRUE(Log::get().contains("AudioSource on 'Engine': cannot play 'engine_idle' while inactive"));

    engine->setActive(true);
    EXPECT_TRUE(hum.isPlaying()) << "play on awake again";
    EXPECT_EQ(hum.playCount(), 2);
}

TEST_F(Components, SourceWithoutPlayOnAwakeWaitsAndIsHeardThroughTheMasterVolume)
{
    auto& click = add<AudioSource>(w.createObject("Click"), [](AudioSource& a) {
        a.clip = "click";
        a.playOnAwake = false;
        a.volume = 0.5;
    });
    EXPECT_FALSE(click.isPlaying());
    audio().setVolume(0.5);
    EXPECT_DOUBLE_EQ(click.effectiveVolume(), 0.25);
    click.setEnabled(false);
    click.setEnabled(true);
    EXPECT_FALSE(click.isPlaying());
}

TEST_F(Components, AnimatorRefusesUndeclaredParametersNamingObjectAndParameter)
{
    ObjRef bus = w.createObject("Bus");
    auto& door = add<Animator>(w.createObject("Door", bus),
                               [](Animator& a) { a.parameters = List<std::string>{"Open", "Honk"}; });
    door.setBool("Open", true);
    door.setTrigger("Honk");
    EXPECT_TRUE(door.getBool("Open"));
    EXPECT_TRUE(door.isTriggerSet("Honk"));
    door.resetTrigger("Honk");
    EXPECT_FALSE(door.isTriggerSet("Honk"));
    EXPECT_TRUE(lines(LogLevel::Error).empty());

    door.setBool("Opne", true);
    EXPECT_EQ(lines(LogLevel::Error), (std::vector<std::string>{"Animator on 'Bus/Door': parameter 'Opne' does not exist"}));
    Log::get().clear();
    // Reading is checked as well as writing: setTrigger and getBool each add one error, and the
    // read falls back to false.
    door.setTrigger("Close");
    EXPECT_FALSE(door.getBool("Opne"));
    EXPECT_EQ(lines(LogLevel::Error).size(), 2u);
    EXPECT_NE(lines(LogLevel::Error)[0].find("'Close'"), std::string::npos);
}

TEST(ServiceTypes, RegisteredOnceWithTheirTables)
{
    registerServiceTypes();
    const ComponentType* source = TypeRegistry::get().find("AudioSource");
    ASSERT_NE(source, nullptr);
    // The pointer is kept to show that a second registration leaves the existing table in place; a
    // rebuilt one could leave earlier holders with a stale address.
    const OpBinding* play = source->findOp("Play", ArgKind::None);
    ASSERT_NE(play, nullptr);
    registerServiceTypes();
    EXPECT_EQ(TypeRegistry::get().find("AudioSource")->findOp("Play", ArgKind::None), play)
        << "wired calls keep pointing at the same operation";
    for (const char* name : {"Light", "Camera", "MeshRenderer", "Animator", "SequencePlayer", "AudioListener"})
        EXPECT_NE(TypeRegistry::get().find(name), nullptr) << name;
    EXPECT_NE(TypeRegistry::get().find("Animator")->findOp("SetTrigger", ArgKind::Text), nullptr);
}

TEST(ServiceTypes, EnumFieldsReadByNameOrNumber)
{
    registerServiceTypes();
    const FieldBinding* shadows = TypeRegistry::get().find("Light")->findField("shadows");
    ASSERT_NE(shadows, nullptr);
    struct NoRefs : LoadContext {
        ObjRef resolveObject(const json&) override { return {}; }
    } ctx;
    World w;
    auto& sun = w.createObject("Sun")->addComponent<Light>();
    shadows->read(&sun, json("Soft"), ctx);
    EXPECT_EQ(sun.shadows, LightShadows::Soft);
    shadows->read(&sun, json(1), ctx);
    EXPECT_EQ(sun.shadows, LightShadows::Hard);
    EXPECT_EQ(std::get<std::string>(shadows->get(&sun)), "Hard");
    try {
        shadows->read(&sun, json("Medium"), ctx);
        FAIL();
    } catch (const BindError& e) {
        EXPECT_STREQ(e.what(), "unknown shadow mode \"Medium\"; expected one of None, Hard, Soft");
    }
    // Both failed reads, the unknown name and the number past the three modes, leave the field at
    // Hard.
    EXPECT_THROW(shadows->read(&sun, json(3), ctx), BindError);
    EXPECT_EQ(sun.shadows, LightShadows::Hard);
}

}  // namespace
