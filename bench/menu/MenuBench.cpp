// Cost of one frame of the main menu (its seven balance texts read the
// store every frame), beside one frame of an empty scene with the same
// services. Compare the two times for the menu's share of a frame.
#include "../support/BenchContent.h"
#include "app/GameSession.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"
#include "platform/store/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

using namespace bw;

namespace {

namespace fs = std::filesystem;

// A world with the game's services and types on the real content, and a
// save store in a scratch folder. menu: the main menu is loaded and past
// its timed start (the garage shows after 6 s).
class Game {
public:
    explicit Game(bool menu)
        : dir_(fs::temp_directory_path() / ("busway-bench-menu-" + std::to_string(::getpid()) + (menu ? "-m" : "-e")))
    {
        Log::get().setEcho(false);
        // Every class a scene may name, as the program registers them.
        registerGameTypes();
        store_ = PreferenceStore::open(dir_);
        PreferenceStore::setCurrent(store_.get());
        store_->setInt("Oncee", 1);
        store_->setInt("Total_Cash", 123456);
        world_ = std::make_unique<World>();
        installServices(*world_, ServiceOptions{4096, NetworkReachability::ReachableViaLocalAreaNetwork,
                                                bench::contentDir(), true});
        auto& scenes = world_->addSystem<SceneManager>(*world_, bench::contentDir());
        if (menu) scenes.loadNow("MainMenu");
        for (int i = 0; i < 7 * 60; ++i) step();
    }
    ~Game()
    {
        for (const ObjRef root : world_->roots()) world_->destroyImmediate(root);
        world_.reset();
        PreferenceStore::setCurrent(nullptr);
        store_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void step() { world_->step(1.0 / 60); }
    World& world() { return *world_; }

private:
    fs::path dir_;
    std::unique_ptr<PreferenceStore> store_;
    std::unique_ptr<World> world_;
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
