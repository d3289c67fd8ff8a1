// The cost of the city's sound while the bus drives level 1 on the
// autopilot with every audio source of the level playing at once (every
// scene source looped, the storm's rain and thunder, the level's emitters): the
// share of one core that mixing takes (the loopback device's render, the
// same work a device's mixing thread does), and the main thread's time per
// frame to bring OpenAL's sources in line with the world.
#include "../support/BenchContent.h"
#include "app/GameSession.h"
#include "city/GamePlay.h"
#include "core/CrossSceneState.h"
#include "platform/audio/Mixer.h"
#include "platform/scene/ResolvePath.h"
#include "platform/services/AudioSource.h"
#include "platform/vehicle/Autopilot.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

using namespace bw;

namespace {

namespace fs = std::filesystem;

void BM_CityDriveSound(benchmark::State& state)
{
    Log::get().setEcho(false);
    const fs::path dir = fs::temp_directory_path() / ("busway-bench-audio-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    AppOptions options;
    options.saveDir = dir;
    options.memoryMB = 4096;
    options.contentDir = bench::contentDir();
    auto session = std::make_unique<GameSession>(options);
    sound::Mixer& mixer = *sound::mixerOf(session->world());
    mixer.openLoopback({});
    const auto runUntil = [&](auto cond, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (cond()) return true;
            session->step();
        }
        return cond();
    };
    CrossSceneState::LevelNo = 0;
    session->scenes().loadNow("GamePlay");
    GamePlay* gp = session->world().findObjectOfType<GamePlay>(true);
    if (gp == nullptr || !runUntil([&] { return gp->StartEngine->activeInHierarchy(); }, 90)) {
        state.SkipWithError("the start-engine button never showed");
        return;
    }
    gp->Engine_Start();
    runUntil([] { return false; }, 1.6);
    if (engageRoute(session->world()) == nullptr) {
        state.SkipWithError("no route to drive");
        return;
    }
    // The storm too: the bus's rain (an emitter) and its thunder source.
    const ObjRef rain = resolvePath(session->world(), "Buses/Bus01/Rain");
    if (!rain.isNull()) rain->setActive(true);
    int playing = 0;
    for (AudioSource* source : session->world().findObjectsOfType<AudioSource>(true)) {
        if (source->clip.empty()) source->clip = "thunder1";
        source->loop = true;
        if (source->isActiveAndEnabled()) {
            source->play();
            ++playing;
        }
    }
    const sound::Mixer::Cost before = mixer.cost();
    long long frames = 0;
    for (auto _ : state) {
        session->step();
        ++frames;
    }
    const sound::Mixer::Cost& after = mixer.cost();
    const double heard = after.soundSeconds - before.soundSeconds;
    state.counters["sources"] = playing;
    state.counters["voices"] = static_cast<double>(mixer.voiceCount());
    state.counters["mix_core_share_%"] = heard > 0 ? 100 * (after.mixSeconds - before.mixSeconds) / heard : 0;
    state.counters["sync_us_per_frame"] = frames > 0 ? 1e6 * (after.syncSeconds - before.syncSeconds) / frames : 0;
    session.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_CityDriveSound)->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
