// Cost of one frame of a scene-sized world: 2,000 objects, 200 scripts with a
// per-frame hook, 200 routines waiting in game time.
#include "platform/runtime/World.h"

#include <benchmark/benchmark.h>

using namespace bw;

namespace {

class Spinner : public Script {
public:
    double angle = 0;
    // 90 per second of game time, so 1.5 per frame at 60 frames per second.
    void onUpdate() override { angle += 90 * time().deltaTime(); }
};

class Waiter : public Script {
public:
    int laps = 0;
    Routine loop()
    {
        for (;;) {
            // At 1/60 s a step, a routine wakes about once in 120 frames; in between it costs just
            // its waiting.
            co_await wait(2.0);
            ++laps;
        }
    }
    void onStart() override { startRoutine("loop", loop()); }
};

void BM_Frame(benchmark::State& state)
{
    Log::get().setEcho(false);
    World w;
    const int objects = 2000;
    for (int i = 0; i < objects; ++i) {
        // Groups of ten: object 13 goes under object 10. This needs objects() to keep creation
        // order with nothing else in the world.
        ObjRef parent = i % 10 == 0 ? ObjRef{} : w.objects()[static_cast<std::size_t>(i - i % 10)];
        ObjRef o = w.createObject("Object" + std::to_string(i), parent);
        if (i % 10 == 1) o->addComponent<Spinner>();
        if (i % 10 == 2) o->addComponent<Waiter>();
    }
    // Untimed, so that starting the scripts and their routines is not measured.
    w.step(1.0 / 60);
    for (auto _ : state) w.step(1.0 / 60);
    state.counters["objects"] = static_cast<double>(w.objectCount());
    state.counters["routines"] = static_cast<double>(w.routineCount());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
