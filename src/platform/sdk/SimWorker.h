#pragma once
// The worker thread of a simulated SDK and its schedule in simulated time.
//
// Determinism. A simulated SDK never looks at the wall clock. Its work is
// a list of jobs, each due at a moment of the device's clock
// (World::time().deviceTime(), which headless runs advance by 1/60 s a
// tick, frames held or not). Once a frame the main thread calls advanceTo(now): the
// worker runs every job due by then, in order of due time and then of
// scheduling, while the main thread waits for it (a condition-variable
// handshake). The callbacks those jobs raise are posted to the main thread
// (World::post) in that order and run at the start of the next frame. So
// every callback runs on the worker, yet its order and its frame are the
// same on every run.
//
// Jobs may be scheduled from the main thread or from a running job. Any
// state a job shares with the main thread is guarded by the SDK's own
// mutex; the handshake adds a happens-before edge on top.
//
// Built with BUSWAY_SDK_JOBS_INLINE (the web build), there is no thread:
// advanceTo runs the due jobs itself, in the same order, where the main
// thread would otherwise wait for the worker.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bw::sdk {

class SimWorker {
public:
    SimWorker();
    // Stops the thread; jobs not yet run are dropped.
    ~SimWorker();
    SimWorker(const SimWorker&) = delete;
    SimWorker& operator=(const SimWorker&) = delete;

    // Runs job on the worker once the simulated clock reaches due.
    void at(double due, std::function<void()> job);
    // Main thread: runs every job due by now on the worker and returns when
    // they are done (at once when nothing is due). Returns what jobs threw,
    // for the caller to log on the main thread.
    std::vector<std::string> advanceTo(double now);

    // The last moment advanceTo reached (the "now" of running jobs).
    double now() const;
    std::size_t pendingJobs() const;
    std::thread::id threadId() const { return thread_.get_id(); }

private:
    struct Job {
        double due;
        std::uint64_t seq;
        std::function<void()> fn;
    };
    void run();
    // Runs the due jobs in order, the lock released while each runs.
    void runDueLocked(std::unique_lock<std::mutex>& lock);
    bool jobDueLocked() const;
    // Keeps nextDue_ on the earliest job; called whenever jobs_ changes.
    void noteNextDueLocked();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Job> jobs_;  // a min-heap on (due, seq)
    std::vector<std::string> errors_;
    std::uint64_t nextSeq_ = 0;
    // Written only by the main thread; atomic so that advanceTo can move it
    // without the lock on the frames when nothing is due.
    std::atomic<double> now_ = 0;
    // The earliest job's due moment (infinity when none): lets advanceTo see
    // without the lock that nothing is due.
    std::atomic<double> nextDue_;
    std::uint64_t requested_ = 0;  // advanceTo calls handed to the worker
    std::uint64_t completed_ = 0;  // ... and finished by it
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace bw::sdk
