// The simulated SDKs' worker: jobs on their own thread, in simulated-time
// order, handed to the main thread a frame later.
#include "SdkTestSupport.h"

#include <mutex>
#include <thread>

using namespace bw;
using namespace bw::test;

namespace {

TEST(SimWorker, RunsDueJobsOnItsThreadInOrderOfTimeThenOfScheduling)
{
    sdk::SimWorker worker;
    std::mutex m;
    std::vector<std::string> ran;
    bool offMainThread = true;
    const auto mainThread = std::this_thread::get_id();
    auto job = [&](std::string name) {
        // name is captured by value because the returned job runs after the parameter is gone; the
        // rest is captured by reference and outlives the jobs.
        return [&, name] {
            std::lock_guard lock(m);
            ran.push_back(name);
            offMainThread = offMainThread && std::this_thread::get_id() != mainThread;
        };
    };
    worker.at(0.3, job("late"));
    worker.at(0.1, job("first"));
    worker.at(0.1, [&] {
        job("second")();
        worker.at(0.1, job("follow-up"));  // due already: runs in the same turn
    });

    // advanceTo() has to finish the due jobs before it returns, as the test reads ran right
    // afterwards without the lock.
    worker.advanceTo(0.05);
    EXPECT_TRUE(ran.empty());
    worker.advanceTo(0.1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "follow-up"}));
    worker.advanceTo(0.2);
    EXPECT_EQ(ran.size(), 3u);
    worker.advanceTo(0.3);
    EXPECT_EQ(ran.back(), "late");
    EXPECT_TRUE(offMainThread);
    EXPECT_EQ(worker.pendingJobs(), 0u);
}

TEST(SimWorker, AJobThatThrowsIsReportedToTheCaller)
{
    sdk::SimWorker worker;
    // An exception leaving a thread would end the process, so the worker has to catch it and hand
    // its text back.
    worker.at(0, [] { throw std::runtime_error("bad job"); });
    EXPECT_EQ(worker.advanceTo(0), std::vector<std::string>{"bad job"});
}

class Hub : public SimFixture {};

TEST_F(Hub, ACallbackDueAtAFrameRunsOnTheMainThreadAtTheStartOfTheNext)
{
    install();
    sdk::SimWorker worker;
    hub->addWorker(worker);
    std::uint64_t ranInFrame = 0;
    std::thread::id ranOn;
    World* world = &w;
    // The job itself runs on the worker's thread and only posts; the world's clock is read inside
    // the posted function, on the main thread.
    worker.at(0.1, [&, world] {
        world->post([&] {
            ranInFrame = w.time().frameCount();
            ranOn = std::this_thread::get_id();
        });
    });
    std::uint64_t dueFrame = 0;
    while (ranInFrame == 0 && w.time().frameCount() < 60) {
        frame();
        // Notes the first frame at or past 0.1 s. Six steps of 1/60 s make exactly that, and 1e-9
        // absorbs the rounding of the sum.
        if (dueFrame == 0 && w.time().realtimeSinceStartup() >= 0.1 - 1e-9) dueFrame = w.time().frameCount();
    }
    EXPECT_EQ(ranInFrame, dueFrame + 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
