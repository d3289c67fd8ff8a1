/*
 * Checks coroutine routines and delayed calls that run on a World's frames. Timer's routines write
 * down the frame number each time they get past a wait, and the tests start them, step the world
 * at 60 frames a second and compare those numbers with the expected ones. A routine runs at once
 * up to its first wait, so marks made before that carry the frame of the start. Awaited routines
 * run as part of the routine that awaits them, sharing its waits, its end and its exceptions.
 * Stopping, deactivation, destruction and scene unload must leave no routine behind, which
 * routineCount() and childFramesAlive() confirm.
 */
#include "Recorder.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

// Child routine frames not yet destroyed; outside the script, which a scene
// unload destroys with its routines.
int& childFramesAlive()
{
    static int n = 0;
    return n;
}

// Routines whose progress tests read from the outside.
class Timer : public Script {
public:
    std::vector<std::uint64_t> marks;  // frame numbers at which steps ran
    int calls = 0;

    // Marks the start and the end of each wait, so a finished chain leaves n + 1 marks.
    Routine chained(int n, double seconds)
    {
        marks.push_back(time().frameCount());
        for (int i = 0; i < n; ++i) {
            co_await wait(seconds);
            marks.push_back(time().frameCount());
        }
    }
    Routine realtime(double seconds)
    {
        co_await waitRealtime(seconds);
        marks.push_back(time().frameCount());
    }
    Routine frameWaits()
    {
        co_await nextFrame();
        marks.push_back(time().frameCount());
        co_await endOfFrame();
        marks.push_back(time().frameCount());
    }
    Routine throwsAfter(double seconds)
    {
        co_await wait(seconds);
        throw std::runtime_error("routine failure");
    }
    Routine forever()
    {
        // Never ends by itself, so its disappearance can only come from being stopped.
        for (;;) co_await nextFrame();
    }
    Routine stopsItself()
    {
        co_await nextFrame();
        // This ends the very routine that is running. Its code carries on until it next waits, so
        // the mark of 1 is made and the mark of 2 is not.
        gameObject().setActive(false);
        marks.push_back(1);  // still runs up to the next wait
        co_await nextFrame();
        marks.push_back(2);
    }

    // Awaited routines: each marks the frame it reaches, as a label.
    std::vector<std::pair<std::string, std::uint64_t>> steps;
    void step(std::string label) { steps.emplace_back(std::move(label), time().frameCount()); }

    Routine child(std::string label, double seconds)
    {
        // Counts this coroutine's frame as alive. The destructor runs when the body finishes and
        // also when a suspended frame is destroyed, so the count shows whether a stopped child was
        // really released.
        struct Alive {
            int& n;
            explicit Alive(int& c) : n(c) { ++n; }
            ~Alive() { --n; }
        } alive(childFramesAlive());
        step(label + " starts");
        if (seconds > 0) co_await wait(seconds);
        step(label + " ends");
    }
    // Finishes without ever waiting. The co_return is what makes it a coroutine, since nothing
    // else in the body does.
    Routine instant() { step("instant"); co_return; }
    Routine middle()
    {
        step("middle starts");
        co_await child("inner", 1);
        co_await nextFrame();
        step("middle ends");
    }
    Routine parent()
    {
        step("parent starts");
        co_await instant();
        step("after instant");
        co_await middle();
        step("after middle");
        co_await child("second", 0.5);
        step("parent ends");
    }
    Routine failingChild()
    {
        co_await wait(0.5);
        throw std::runtime_error("child failure");
    }
    Routine catchesChild()
    {
        try {
            co_await failingChild();
        } catch (const std::runtime_error& e) {
            step(std::string("caught ") + e.what());
        }
        co_await wait(0.5);
        step("goes on");
    }
    Routine letsChildFail()
    {
        co_await failingChild();
        step("never");
    }
    Routine awaitsForever()
    {
        // At 100 s this wait outlasts what the tests run before they stop it, so the parent stays
        // suspended inside its child.
        co_await child("long", 100);
        step("never");
    }

    void Tick() { ++calls; }
    // Delayed calls name their target by text, and "Tick" is known through this binding; a name
    // that is not bound makes invoke throw.
    static void bind(Binder<Timer>& b) { b.op("Tick", &Timer::Tick); }
};

class Routines : public ::testing::Test {
protected:
    void SetUp() override
    {
        TypeRegistry::get().add<Timer>("Timer");
        Log::get().setEcho(false);
        Log::get().clear();
        obj = w.createObject("Clock");
        t = &obj->addComponent<Timer>();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) w.step(1.0 / 60);
    }
    World w;
    ObjRef obj;
    // Points into a component owned by the world, so it is dead once obj is destroyed and has to
    // be fetched again from a new object.
    Timer* t = nullptr;
};

TEST_F(Routines, GameTimeWaitsNeverDrift)
{
    struct Case {
        int waits;
        double seconds;
        std::uint64_t frames;
    };
    // Many short waits in a row would show any rounding that adds up: if each 0.1 s wait woke one
    // frame late, 30 of them would take 210 frames instead of 180.
    for (Case c : {Case{1, 2.0, 120}, Case{10, 2.0, 1200}, Case{30, 0.1, 180}, Case{7, 1.0 / 3, 140}}) {
        t->marks.clear();
        t->startRoutine("chain", t->chained(c.waits, c.seconds));
        std::uint64_t start = w.time().frameCount();
        // The five spare frames let a late chain still finish, so the failure reports the frame it
        // reached.
        frames(static_cast<int>(c.frames) + 5);
        ASSERT_EQ(t->marks.size(), static_cast<std::size_t>(c.waits) + 1) << c.seconds;
        EXPECT_EQ(t->marks.back() - start, c.frames) << c.waits << " x " << c.seconds;
        // The first wait alone must also be exact, for example 180 / 30 = 6 frames for 0.1 s.
        EXPECT_EQ(t->marks[1] - start, c.frames / c.waits) << c.waits << " x " << c.seconds;
    }
}

TEST_F(Routines, ALaterShorterWaitIsNotHeldBackByTheWaitsBeforeIt)
{
    // Frames with nothing due skip the scan; a routine started meanwhile, or
    // one whose earlier wait was stopped, still wakes at its own time.
    Timer& other = obj->addComponent<Timer>();
    t->startRoutine("long", t->chained(1, 10.0));
    other.startRoutine("stopped", other.chained(1, 0.5));
    frames(10);
    // Stopped at frame 10, before its wake at frame 30, so it leaves only its start mark. The
    // short wait then starts at frame 30 and is due at 90, long before the 10 s one at 600.
    other.stopRoutine("stopped");
    frames(20);
    other.startRoutine("short", other.chained(1, 1.0));
    const std::uint64_t start = w.time().frameCount();
    t->startRoutine("next", t->frameWaits());
    frames(70);
    ASSERT_EQ(other.marks.size(), 3u) << "the stopped routine's start, the short one's start and its end";
    EXPECT_EQ(other.marks[2] - start, 60u);
    ASSERT_EQ(t->marks.size(), 3u) << "the long wait's start, then both frame waits, in the frame after the start";
    EXPECT_EQ(t->marks[1], start + 1);
    EXPECT_EQ(t->marks[2], start + 1);
}

TEST_F(Routines, TimeScaleZeroStallsGameTimeButNotRealTime)
{
    t->startRoutine("game", t->chained(1, 1.0));
    t->startRoutine("real", t->realtime(1.0));
    w.time().setTimeScale(0);
    frames(120);
    ASSERT_EQ(t->marks.size(), 2u) << "start mark plus the real-time wait only";
    // Frames are still counted while game time stands still, so the real-time wait ends at frame
    // 60 as usual.
    EXPECT_EQ(t->marks[1], 60u);
    w.time().setTimeScale(1);
    // The game wait had made no progress, so it needs its full second from here.
    frames(60);
    EXPECT_EQ(t->marks.size(), 3u);
}

TEST_F(Routines, HeldFramesStopEveryClockButTheDevicesOwn)
{
    t->startRoutine("game", t->chained(1, 1.0));
    t->startRoutine("real", t->realtime(1.0));
    t->invoke("Tick", 0.5);
    bool posted = false;
    frames(15);
    bool held = true;
    // The hold is asked again as the world steps, so flipping the local flag is enough to let
    // frames resume.
    w.setFrameHold([&] { return held; });
    w.post([&] { posted = true; });
    // A copy, because the world's own clock is compared with it after the held ticks.
    const GameTime before = w.time();
    frames(600);
    EXPECT_EQ(w.time().frameCount(), before.frameCount());
    EXPECT_EQ(w.time().time(), before.time());
    EXPECT_EQ(w.time().realtimeSinceStartup(), before.realtimeSinceStartup());
    // 600 held ticks of 1/60 s are 10 s, which only the device clock may show.
    EXPECT_NEAR(w.time().deviceTime(), before.deviceTime() + 10, 1e-9);
    EXPECT_EQ(w.heldTicks(), 600u);
    EXPECT_EQ(t->marks.size(), 1u);
    EXPECT_EQ(t->calls, 0);
    EXPECT_FALSE(posted) << "tasks posted meanwhile wait for the next frame";

    held = false;
    frames(1);
    EXPECT_TRUE(posted);
    // With the 15 frames before the hold and the one just run this makes 61, enough for the
    // 60-frame waits and for the call due at frame 30.
    frames(45);
    EXPECT_EQ(t->marks.size(), 3u) << "both waits end 1 s of frames after they began";
    EXPECT_EQ(t->calls, 1);
}

TEST_F(Routines, NextFrameAndEndOfFrame)
{
    frames(1);
    t->startRoutine("frames", t->frameWaits());
    EXPECT_TRUE(t->marks.empty());
    frames(1);
    // Started in frame 1, the routine wakes in frame 2 and reaches the end of that same frame, so
    // both marks are equal.
    EXPECT_EQ(t->marks, (std::vector<std::uint64_t>{2, 2}));
}

TEST_F(Routines, StoppedByNameAllAndDeactivation)
{
    t->startRoutine("a", t->forever());
    t->startRoutine("b", t->forever());
    // Names need not be unique: both routines called "b" run side by side, and stopping by that
    // name ends the two together.
    t->startRoutine("b", t->forever());
    EXPECT_EQ(t->runningRoutines(), (std::vector<std::string>{"a", "b", "b"}));
    t->stopRoutine("b");
    EXPECT_TRUE(t->isRoutineRunning("a"));
    EXPECT_FALSE(t->isRoutineRunning("b"));
    t->stopAllRoutines();
    EXPECT_EQ(w.routineCount(), 0u);

    t->startRoutine("a", t->forever());
    obj->setActive(false);
    EXPECT_EQ(w.routineCount(), 0u) << "deactivation ends an object's routines";
    obj->setActive(true);
    frames(1);
    EXPECT_EQ(w.routineCount(), 0u) << "and they do not come back";

    t->startRoutine("a", t->forever());
    w.destroy(obj);
    frames(1);
    EXPECT_EQ(w.routineCount(), 0u);
}

TEST_F(Routines, DeactivatingItsOwnObjectEndsTheRoutineAtItsNextWait)
{
    t->startRoutine("self", t->stopsItself());
    frames(3);
    EXPECT_EQ(t->marks, (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(w.routineCount(), 0u);
}

TEST_F(Routines, AwaitedRoutinesRunInsideTheParentsFrames)
{
    frames(1);
    t->startRoutine("parent", t->parent());
    frames(200);
    using Steps = std::vector<std::pair<std::string, std::uint64_t>>;
    // Starting and ending a child costs no frame; its waits are the parent's:
    // 1 s (60 frames), the next frame, then 0.5 s (30 frames).
    EXPECT_EQ(t->steps, (Steps{{"parent starts", 1},
                               {"instant", 1},
                               {"after instant", 1},
                               {"middle starts", 1},
                               {"inner starts", 1},
                               {"inner ends", 61},
                               {"middle ends", 62},
                               {"after middle", 62},
                               {"second starts", 62},
                               {"second ends", 92},
                               {"parent ends", 92}}));
    EXPECT_EQ(w.routineCount(), 0u);
    EXPECT_EQ(childFramesAlive(), 0);
}

TEST_F(Routines, AwaitedRoutineWaitsStallWithTheTimeScale)
{
    // The child has noted its start by the time this returns, and that is the one step still
    // counted after the frames below.
    t->startRoutine("parent", t->awaitsForever());
    EXPECT_EQ(t->runningRoutines(), (std::vector<std::string>{"parent"})) << "a child is not a routine of its own";
    w.time().setTimeScale(0);
    // About 166 s of frames, well over the child's 100 s wait, so a wait that ignored the time
    // scale would have ended.
    frames(10000);
    EXPECT_EQ(t->steps.size(), 1u);
    EXPECT_TRUE(t->isRoutineRunning("parent"));
}

TEST_F(Routines, ExceptionInAwaitedRoutineReachesTheParent)
{
    t->startRoutine("catcher", t->catchesChild());
    frames(61);
    using Steps = std::vector<std::pair<std::string, std::uint64_t>>;
    // The child fails at frame 30 and the parent catches it in the same frame, then waits 30 more.
    // A caught exception is not logged.
    EXPECT_EQ(t->steps, (Steps{{"caught child failure", 30}, {"goes on", 60}}));
    EXPECT_EQ(Log::get().errorCount(), 0u);

    t->startRoutine("Outer", t->letsChildFail());
    frames(60);
    EXPECT_EQ(Log::get().errorCount(), 1u);
    // Left uncaught, the failure is logged under the name the outer routine was started with,
    // since the child has none of its own.
    EXPECT_TRUE(Log::get().contains("Timer on 'Clock': routine 'Outer' threw: child failure"));
    EXPECT_EQ(t->steps.size(), 2u);
    EXPECT_EQ(w.routineCount(), 0u);
}

TEST_F(Routines, StoppingTheParentEndsTheWholeChain)
{
    // The lambdas capture the fixture and not t itself, so they act on the new Timer after an
    // object is created again.
    const std::vector<std::pair<const char*, std::function<void()>>> stops = {
        {"by name", [this] { t->stopRoutine("parent"); }},
        {"all", [this] { t->stopAllRoutines(); }},
        {"deactivation", [this] { obj->setActive(false); }},
        {"scene unload", [this] { w.unloadScene(); }},
    };
    for (const auto& [how, stop] : stops) {
        if (!obj.alive()) {
            obj = w.createObject("Clock");
            t = &obj->addComponent<Timer>();
        }
        obj->setActive(true);
        t->startRoutine("parent", t->awaitsForever());
        // Drops the "long starts" line, so that anything found later must come from a routine that
        // resumed.
        t->steps.clear();
        frames(5);
        ASSERT_EQ(childFramesAlive(), 1) << how;
        stop();
        EXPECT_EQ(childFramesAlive(), 0) << how << ": the child's locals are destroyed at once";
        EXPECT_EQ(w.routineCount(), 0u) << how;
        // After a scene unload the object and its Timer are gone, so t may not be read. In the
        // other cases 101 s of frames go past the child's 100 s wait, when a surviving routine
        // would have written a step.
        if (obj.alive()) {
            obj->setActive(true);
            frames(101 * 60);
            EXPECT_TRUE(t->steps.empty()) << how << ": neither resumes";
        }
    }
}

TEST_F(Routines, CannotStartOnInactiveObject)
{
    obj->setActive(false);
    // Starting on an inactive object does not throw; it is refused with a log line that names the
    // routine.
    t->startRoutine("a", t->forever());
    EXPECT_EQ(w.routineCount(), 0u);
    EXPECT_TRUE(Log::get().contains("routine 'a' not started"));
}

TEST_F(Routines, ThrowingRoutineIsLoggedOnceAndEnds)
{
    t->startRoutine("Explode", t->throwsAfter(0.5));
    // Its first wait ends in the same frame as the throw, so its three marks show that the failure
    // did not disturb its neighbour.
    t->startRoutine("other", t->chained(2, 0.5));
    frames(120);
    EXPECT_EQ(Log::get().errorCount(), 1u);
    EXPECT_TRUE(Log::get().contains("Timer on 'Clock': routine 'Explode' threw: routine failure"));
    EXPECT_EQ(t->marks.size(), 3u) << "the other routine carried on";
}

TEST_F(Routines, SceneUnloadEndsRoutinesAndDelayedCallsOfTheSceneLeft)
{
    ObjRef keep = w.createObject("Keep");
    auto& kt = keep->addComponent<Timer>();
    w.dontDestroyOnLoad(keep);
    kt.startRoutine("k", kt.forever());
    kt.invokeRepeating("Tick", 0.1, 0.1);
    t->startRoutine("g", t->forever());
    t->invoke("Tick", 1);
    // The Timer behind t goes with the scene, so from here on only kt may be used.
    w.unloadScene();
    frames(60);
    EXPECT_EQ(w.routineCount(), 1u);
    EXPECT_TRUE(kt.isRoutineRunning("k"));
    // About ten calls fit into this second; the loose bound only asks that the repeats went on
    // after the unload.
    EXPECT_GT(kt.calls, 5);
}

TEST_F(Routines, DelayedCallsOnceRepeatingAndCancelled)
{
    t->invoke("Tick", 0.5);
    // 0.5 s is 30 frames: nothing may happen in the first 29, and the call comes on the next.
    frames(29);
    EXPECT_EQ(t->calls, 0);
    frames(1);
    EXPECT_EQ(t->calls, 1) << "due on the frame at 0.5 s";
    frames(60);
    EXPECT_EQ(t->calls, 1);

    t->calls = 0;
    t->invokeRepeating("Tick", 0, 0.25);
    frames(60);
    EXPECT_EQ(t->calls, 5) << "at 0, 0.25, 0.5, 0.75 and 1 s";
    EXPECT_TRUE(t->isInvoking("Tick"));
    t->cancelInvoke("Tick");
    EXPECT_FALSE(t->isInvoking("Tick"));
    frames(60);
    EXPECT_EQ(t->calls, 5);

    w.time().setTimeScale(0);
    t->invoke("Tick", 0.1);
    frames(60);
    EXPECT_EQ(t->calls, 5) << "game time stands still";

    EXPECT_THROW(t->invoke("Nope", 1), std::invalid_argument);
    // An interval of zero is rejected, while a first delay of zero is accepted above.
    EXPECT_THROW(t->invokeRepeating("Tick", 1, 0), std::invalid_argument);
}

}  // namespace
