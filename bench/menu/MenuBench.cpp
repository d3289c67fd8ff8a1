// Cost of one frame of the main menu (its seven balance texts read the
// store every frame), beside one frame of an empty scene with the same
// services. Compare the two times for the menu's share of a frame.
#include "../support/BenchContent.h"
#include "app/GameSession.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

using namespace bw;

namespace {

namespace fs = std::filesystem;

// A game session on the real content with the services and the scene
// manager, and its save store in a scratch folder. menu: the main menu is
// loaded and past its timed start (the garage shows after 6 s).
class Game {
public:
    explicit Game(bool menu)
        : dir_(fs::temp_directory_path() / ("busway-bench-menu-" + std::to_string(::getpid()) + (menu ? "-m" : "-e")))
    {
        Log::get().setEcho(false);
        session_ = std::make_unique<GameSession>(dir_);
        session_->store().setInt("Oncee", 1);
        session_->store().setInt("Total_Cash", 123456);
        SessionParts parts;
        parts.services = ServiceOptions{4096, NetworkReachability::ReachableViaLocalAreaNetwork, bench::contentDir(), true};
        parts.input = false;
        parts.physics = false;
        parts.firstScene = false;
        session_->boot(parts);
        if (menu) session_->scenes().loadNow("MainMenu");
        for (int i = 0; i < 7 * 60; ++i) step();
    }
    ~Game()
    {
        session_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void step() { session_->world().step(1.0 / 60); }
    World& world() { return session_->world(); }

private:
    fs::path dir_;
    std::unique_ptr<GameSession> session_;
};

void BM_EmptySceneFrame(benchmark::State& state)
{
    Game game(false);
    for (auto _ : state) game.step();
    state.counters["objects"] = static_cast<double>(game.world().objectCount());
}
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMicrosecond);

void BM_MainMenuFrame(benchmark::State& state)
{
    Game game(true);
    for (auto _ : state) game.step();
    state.counters["objects"] = static_cast<double>(game.world().objectCount());
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
