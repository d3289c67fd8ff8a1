// The main thread's cost of a burst of 1,000 SDK callbacks: 1,000 banner
// views of the simulated network finish loading in the same frame, each
// loaded event marshalled to the main thread and run there.
//
// BM_DrainBurst times the frame that drains the queued callbacks (the
// main thread's own work per callback: the queued task, the owner's
// liveness check, the handler). BM_HandshakeBurst times the main thread's
// wait while the worker raises them (the worker's work, seen from the
// main thread). Both report per callback.
#include "platform/runtime/World.h"
#include "platform/sdk/MainThread.h"
#include "platform/sdk/SdkHub.h"
#include "platform/sdk/SimAdsSdk.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

using namespace bw;

namespace {

constexpr int kBurst = 1000;

class Receiver : public Script {
public:
    long long loaded = 0;
};

struct Rig {
    World w;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("busway-bench-sdk-" + std::to_string(::getpid()));
    sdk::SdkHub* hub = nullptr;
    Receiver* receiver = nullptr;
    std::vector<std::shared_ptr<sdk::BannerView>> views;

    Rig()
    {
        Log::get().setEcho(false);
        hub = &sdk::installSdks(w, {}, dir, std::make_unique<sdk::StandaloneHost>(w));
        receiver = &w.createObject("Receiver")->addComponent<Receiver>();
        for (int i = 0; i < kBurst; ++i) {
            auto v = hub->ads().createBanner("simnet/test/banner", sdk::AdSize::standard(), sdk::AdPosition::Top);
            v->setEvents(onMainThread<>(*receiver, [](Receiver& r) { ++r.loaded; }), nullptr);
            views.push_back(std::move(v));
        }
        w.step(1.0 / 60);
    }
    ~Rig() { std::filesystem::remove_all(dir); }

    // Every view asks for an ad; all answers fall due together.
    void request()
    {
        for (auto& v : views) v->loadAd({});
    }
    double dueTime() const { return w.time().realtimeSinceStartup() + 1.0; }
};

using Clock = std::chrono::steady_clock;

void BM_DrainBurst(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        rig.request();
        rig.hub->simAds()->worker().advanceTo(rig.dueTime());  // the worker queues the burst
        const auto t0 = Clock::now();
        rig.w.step(1.0 / 60);  // the next frame drains it
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    if (rig.receiver->loaded != static_cast<long long>(state.iterations()) * kBurst) state.SkipWithError("lost callbacks");
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["per_callback"] = benchmark::Counter(kBurst, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrainBurst)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_HandshakeBurst(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        rig.request();
        const double due = rig.dueTime();
        const auto t0 = Clock::now();
        rig.hub->simAds()->worker().advanceTo(due);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        rig.w.step(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["per_callback"] = benchmark::Counter(kBurst, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HandshakeBurst)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
