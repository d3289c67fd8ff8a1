// Cost of a driving frame in the city levels: each level is driven on the
// autopilot from its start-engine button to its level-complete panel, as
// the autoplay drives it, and the time is that of one frame of the drive
// (stops, boarding walkers and events included). The crowd variant adds 200
// walkers to level 1 before the drive: each walks a small loop beside the
// route with a trigger collider, as the scene's own walkers are built.
#include "../support/BenchContent.h"
#include "app/GameSession.h"
#include "city/GamePlay.h"
#include "core/CrossSceneState.h"
#include "platform/paths/PathFollower.h"
#include "platform/paths/WaypointPath.h"
#include "platform/physics/Collider.h"
#include "platform/services/Animator.h"
#include "platform/vehicle/Autopilot.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

using namespace bw;

namespace {

namespace fs = std::filesystem;

// A game session on a fresh save, as the program runs it.
class City {
public:
    City() : dir_(fs::temp_directory_path() / ("busway-bench-city-" + std::to_string(::getpid())))
    {
        Log::get().setEcho(false);
        fs::remove_all(dir_);
        AppOptions options;
        options.saveDir = dir_;
        options.memoryMB = 4096;
        options.contentDir = bench::contentDir();
        session_ = std::make_unique<GameSession>(options);
    }
    ~City()
    {
        session_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Loads the level, plays its intro, starts the engine and hands the bus
    // to the autopilot once the driving controls show.
    void start(int level)
    {
        CrossSceneState::LevelNo = level;
        session_->scenes().loadNow("GamePlay");
        gp_ = world().findObjectOfType<GamePlay>(true);
        if (gp_ == nullptr) throw std::runtime_error("no GamePlay in the scene");
        if (!runUntil([&] { return gp_->StartEngine->activeInHierarchy(); }, 60))
            throw std::runtime_error("the start-engine button never showed");
        gp_->Engine_Start();
        runUntil([] { return false; }, 1.6);
        std::string why;
        if (engageRoute(world(), &why) == nullptr) throw std::runtime_error(why);
    }
    bool complete() const { return gp_->Complete_Panel->activeInHierarchy(); }
    void step() { session_->step(); }
    // One frame of the timed drive, kept out of line so that a profiler can
    // count the drive alone: valgrind --tool=callgrind --collect-atstart=no
    // --toggle-collect='*City::driveFrame*' bench_city --benchmark_filter=...
    [[gnu::noinline]] void driveFrame() { session_->step(); }
    World& world() { return session_->world(); }

    // Walkers on small closed loops beside the level's route, alternately
    // left and right of it.
    void addCrowd(int count)
    {
        const AutopilotRoute* route = AutopilotRoute::current(world());
        if (route == nullptr) throw std::runtime_error("no route in the level");
        const WaypointPath& road = route->path.get();
        const double length = road.length();
        const ObjRef crowd = world().createObject("Crowd");
        for (int i = 0; i < count; ++i) {
            const double d = 10 + i * (length - 20) / count;
            const Vec3 ahead = road.directionAt(d);
            const Vec3 side = Vec3{ahead.z, 0, -ahead.x} * (i % 2 == 0 ? 7.0 : -7.0);
            const ObjRef loop = world().createObject("Loop" + std::to_string(i), crowd);
            loop->setPosition(road.pointAt(d) + side);
            auto& path = loop->addComponent<WaypointPath>();
            path.points = List<Vec3>{{0, 0, 0}, {3, 0, 0}, {3, 0, 3}, {0, 0, 3}};
            path.closed = true;
            path.smooth = false;
            const ObjRef walker = world().createObject("Walker" + std::to_string(i), crowd);
            walker->setPosition(loop->position());
            world().beginBatch();
            walker->addComponent<Animator>();
            auto& follower = walker->addComponent<PathFollower>();
            follower.path = CompRef<WaypointPath>(&path);
            follower.loop = true;
            follower.speed = 1.4;
            auto& body = walker->addComponent<BoxCollider>();
            body.setTrigger(true);
            body.setSize({0.6, 1.8, 0.6});
            body.setCenter({0, 0.9, 0});
            world().endBatch();
        }
    }

private:
    template <typename F>
    bool runUntil(F cond, double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (cond()) return true;
            step();
        }
        return cond();
    }

    fs::path dir_;
    std::unique_ptr<GameSession> session_;
    GamePlay* gp_ = nullptr;
};

// One iteration is one whole drive; the time reported is that of a frame.
void driveLevel(benchmark::State& state, int level, int walkers)
{
    City city;
    long long frames = 0;
    for (auto _ : state) {
        city.start(level);
        if (walkers > 0) city.addCrowd(walkers);
        long long n = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (; !city.complete() && n < 300 * 60; ++n) city.driveFrame();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!city.complete()) {
            state.SkipWithError("the level was not completed in 300 s");
            break;
        }
        state.SetIterationTime(seconds / static_cast<double>(n));
        frames = n;
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["objects"] = static_cast<double>(city.world().objectCount());
}

void BM_CityDrivingFrame(benchmark::State& state)
{
    driveLevel(state, static_cast<int>(state.range(0)) - 1, 0);
}
BENCHMARK(BM_CityDrivingFrame)
    ->DenseRange(1, 5)
    ->ArgName("level")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMicrosecond);

void BM_CityCrowdFrame(benchmark::State& state)
{
    driveLevel(state, 0, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_CityCrowdFrame)->Arg(200)->ArgName("walkers")->UseManualTime()->Iterations(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
