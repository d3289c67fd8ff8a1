// The simulated SDKs' worker: jobs scheduled in simulated time and run in order
// on their own thread.
#include "platform/sdk/SimWorker.h"

#include "platform/runtime/GameTime.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

namespace bw::sdk {

namespace {
// Heap order: the earliest due first, then the earliest scheduled.
bool later(const auto& a, const auto& b)
{
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}
}  // namespace

#ifdef BUSWAY_SDK_JOBS_INLINE
// The jobs run on the calling thread, inside advanceTo, in the same order
// and at the same frames as on a worker: the main thread waits for them there
// anyway. The web build does this; its browser main thread cannot block.
SimWorker::SimWorker() : nextDue_(std::numeric_limits<double>::infinity()) {}

SimWorker::~SimWorker() = default;
#else
SimWorker::SimWorker() : nextDue_(std::numeric_limits<double>::infinity()), thread_([this] { run(); }) {}

SimWorker::~SimWorker()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}
#endif

void SimWorker::at(double due, std::function<void()> job)
{
    std::lock_guard lock(mutex_);
    jobs_.push_back({due, nextSeq_++, std::move(job)});
    std::push_heap(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) { return later(a, b); });
    noteNextDueLocked();
}

void SimWorker::noteNextDueLocked()
{
    nextDue_.store(jobs_.empty() ? std::numeric_limits<double>::infinity() : jobs_.front().due,
                   std::memory_order_relaxed);
}

bool SimWorker::jobDueLocked() const
{
    return !jobs_.empty() && jobs_.front().due <= now_.load(std::memory_order_relaxed) + GameTime::kEpsilon;
}

std::vector<std::string> SimWorker::advanceTo(double now)
{
    const double reached = std::max(now_.load(std::memory_order_relaxed), now);
    now_.store(reached, std::memory_order_relaxed);
    // Jobs are scheduled by the main thread or by a running job, and jobs
    // (and their errors) run only while the main thread waits here, so with
    // nothing due there is nothing to hand over and no lock is needed.
    if (!(nextDue_.load(std::memory_order_relaxed) <= reached + GameTime::kEpsilon)) return {};
    std::unique_lock lock(mutex_);
#ifdef BUSWAY_SDK_JOBS_INLINE
    runDueLocked(lock);
#else
    if (jobDueLocked()) {
        const std::uint64_t ticket = ++requested_;
        wake_.notify_one();
        done_.wait(lock, [&] { return completed_ >= ticket || stop_; });
    }
#endif
    return std::exchange(errors_, {});
}

double SimWorker::now() const
{
    return now_.load(std::memory_order_relaxed);
}

std::size_t SimWorker::pendingJobs() const
{
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void SimWorker::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || requested_ > completed_; });
        if (stop_) return;
        runDueLocked(lock);
        completed_ = requested_;
        done_.notify_all();
    }
}

void SimWorker::runDueLocked(std::unique_lock<std::mutex>& lock)
{
    std::string failure;
    // Jobs scheduled by a running job for a moment already reached run in
    // this same turn.
    while (!stop_ && jobDueLocked()) {
        std::pop_heap(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) { return later(a, b); });
        std::function<void()> fn = std::move(jobs_.back().fn);
        jobs_.pop_back();
        noteNextDueLocked();
        lock.unlock();
        try {
            fn();
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown exception";
        }
        fn = nullptr;  // its captures go before the lock is taken again
        lock.lock();
        if (!failure.empty()) errors_.push_back(std::exchange(failure, {}));
    }
}

}  // namespace bw::sdk
