// Preference store costs: in-memory reads, single committed writes (median of
// individual writes), a flush that makes one write durable, and a frame's
// writes committed together, beside the same writes committed one by one.
#include "platform/store/PreferenceStore.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A save with a realistic number of keys, in a scratch directory.
struct BenchStore {
    fs::path dir = fs::temp_directory_path() / ("busway-store-bench-" + std::to_string(::getpid()));
    std::unique_ptr<bw::PreferenceStore> store;

    BenchStore()
    {
        fs::remove_all(dir);
        store = bw::PreferenceStore::open(dir);
        for (int i = 0; i < 1000; ++i) {
            store->setInt(bw::prefKey("Bus", i % 20, "Unlocked", i), i);
            store->setString(bw::prefKey("Bus_", i, "_paint"), "metallic red");
        }
        store->flush();
    }
    ~BenchStore()
    {
        store.reset();
        fs::remove_all(dir);
    }
};

void reportPercentiles(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

void BM_GetInt(benchmark::State& state)
{
    BenchStore s;
    const std::string_view key = "Bus7Unlocked507";
    for (auto _ : state) benchmark::DoNotOptimize(s.store->getInt(key));
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state)
{
    BenchStore s;
    const std::string_view key = "Bus_507_paint";
    for (auto _ : state) benchmark::DoNotOptimize(s.store->getString(key));
}
BENCHMARK(BM_GetString);

void BM_GetMissing(benchmark::State& state)
{
    BenchStore s;
    const std::string_view key = "No_Such_Key";
    for (auto _ : state) benchmark::DoNotOptimize(s.store->getInt(key, 5));
}
BENCHMARK(BM_GetMissing);

// Each iteration stores a new value, so every write reaches the file.
void BM_SetInt(benchmark::State& state)
{
    BenchStore s;
    std::vector<double> micros;
    micros.reserve(200'000);
    int value = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.store->setInt("Total_Cash", ++value);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    reportPercentiles(state, micros);
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond);

void BM_SetString(benchmark::State& state)
{
    BenchStore s;
    std::vector<double> micros;
    micros.reserve(200'000);
    int value = 0;
    for (auto _ : state) {
        const std::string text = "Route " + std::to_string(++value);
        auto t0 = Clock::now();
        s.store->setString("Last_Route", text);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    reportPercentiles(state, micros);
}
BENCHMARK(BM_SetString)->Unit(benchmark::kMicrosecond);

// The time of flush() alone, after one write since the previous flush.
void BM_FlushAfterWrite(benchmark::State& state)
{
    BenchStore s;
    int value = 0;
    for (auto _ : state) {
        s.store->setInt("Total_Cash", ++value);
        auto t0 = Clock::now();
        s.store->flush();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}
BENCHMARK(BM_FlushAfterWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

// A claim's saving, two keys each followed by a flush: committed and made
// durable write by write (arg 0), or held for the frame (arg 1), where the
// frame's end commits both at once and makes that one commit durable.
void BM_ClaimSave(benchmark::State& state)
{
    BenchStore s;
    bw::World world;
    const bool heldForFrame = state.range(0) == 1;
    if (heldForFrame) s.store->commitAtFrameEndsOf(world);
    int value = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.store->setInt("CurrentDay", ++value);
        s.store->flush();
        s.store->setInt("Total_Cash", value * 300);
        s.store->flush();
        if (heldForFrame) s.store->commitFrame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}
BENCHMARK(BM_ClaimSave)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A frame's writes without a flush: committed one by one (arg 0) or together (arg 1).
void BM_FrameOfWrites(benchmark::State& state)
{
    BenchStore s;
    bw::World world;
    const bool heldForFrame = state.range(0) == 1;
    if (heldForFrame) s.store->commitAtFrameEndsOf(world);
    std::vector<double> micros;
    micros.reserve(200'000);
    int value = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ++value;
        s.store->setInt("levels3", value);
        s.store->setInt("Total_Cash", value * 500);
        s.store->setInt("LevelCash", value);
        if (heldForFrame) s.store->commitFrame();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    reportPercentiles(state, micros);
}
BENCHMARK(BM_FrameOfWrites)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    bw::log().setEcho(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
