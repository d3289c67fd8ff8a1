#include "Recorder.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

// Routines whose progress tests read from the outside.
class Timer : public Script {
public:
    std::vector<std::uint64_t> marks;  // frame numbers at which steps ran
    int calls = 0;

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
        for (;;) co_await nextFrame();
    }
    Routine stopsItself()
    {
        co_await nextFrame();
        gameObject().setActive(false);
        marks.push_back(1);  // still runs up to the next wait
        co_await nextFrame();
        marks.push_back(2);
    }

    void Tick() { ++calls; }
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
    Timer* t = nullptr;
};

TEST_F(Routines, GameTimeWaitsNeverDrift)
{
    struct Case {
        int waits;
        double seconds;
        std::uint64_t frames;
    };
    for (Case c : {Case{1, 2.0, 120}, Case{10, 2.0, 1200}, Case{30, 0.1, 180}, Case{7, 1.0 / 3, 140}}) {
        t->marks.clear();
        t->startRoutine("chain", t->chained(c.waits, c.seconds));
        std::uint64_t start = w.time().frameCount();
        frames(static_cast<int>(c.frames) + 5);
        ASSERT_EQ(t->marks.size(), static_cast<std::size_t>(c.waits) + 1) << c.seconds;
        EXPECT_EQ(t->marks.back() - start, c.frames) << c.waits << " x " << c.seconds;
        EXPECT_EQ(t->marks[1] - start, c.frames / c.waits) << c.waits << " x " << c.seconds;
    }
}

TEST_F(Routines, TimeScaleZeroStallsGameTimeButNotRealTime)
{
    t->startRoutine("game", t->chained(1, 1.0));
    t->startRoutine("real", t->realtime(1.0));
    w.time().setTimeScale(0);
    frames(120);
    ASSERT_EQ(t->marks.size(), 2u) << "start mark plus the real-time wait only";
    EXPECT_EQ(t->marks[1], 60u);
    w.time().setTimeScale(1);
    frames(60);
    EXPECT_EQ(t->marks.size(), 3u);
}

TEST_F(Routines, NextFrameAndEndOfFrame)
{
    frames(1);
    t->startRoutine("frames", t->frameWaits());
    EXPECT_TRUE(t->marks.empty());
    frames(1);
    EXPECT_EQ(t->marks, (std::vector<std::uint64_t>{2, 2}));
}

TEST_F(Routines, StoppedByNameAllAndDeactivation)
{
    t->startRoutine("a", t->forever());
    t->startRoutine("b", t->forever());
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

TEST_F(Routines, CannotStartOnInactiveObject)
{
    obj->setActive(false);
    t->startRoutine("a", t->forever());
    EXPECT_EQ(w.routineCount(), 0u);
    EXPECT_TRUE(Log::get().contains("routine 'a' not started"));
}

TEST_F(Routines, ThrowingRoutineIsLoggedOnceAndEnds)
{
    t->startRoutine("Explode", t->throwsAfter(0.5));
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
    w.unloadScene();
    frames(60);
    EXPECT_EQ(w.routineCount(), 1u);
    EXPECT_TRUE(kt.isRoutineRunning("k"));
    EXPECT_GT(kt.calls, 5);
}

TEST_F(Routines, DelayedCallsOnceRepeatingAndCancelled)
{
    t->invoke("Tick", 0.5);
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
    EXPECT_THROW(t->invokeRepeating("Tick", 1, 0), std::invalid_argument);
}

}  // namespace
