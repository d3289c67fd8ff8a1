// What a player hears in the city, measured on the loopback device's mix:
// the driving sounds stop with the engine and come back with it, the doors
// are heard as they open, the pause is silence, the engine's pitch rises
// with the bus's speed, and an ad or the app in the background silences
// everything until it ends.
#include "GameTestSupport.h"
#include "app/GameSession.h"
#include "city/GamePlay.h"
#include "platform/audio/Mixer.h"
#include "platform/services/Animator.h"
#include "platform/services/Audio.h"
#include "platform/services/AudioSource.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

namespace bw::test {
namespace {

// Loud enough to be heard, and as quiet as an idle mix (its dither) gets.
constexpr double kHeard = 0.01;
constexpr int kSilentPeak = 4;

class Heard : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::get().setEcho(false);
        Log::get().clear();
        CrossSceneState::reset();
        AppOptions options;
        options.saveDir = saves.path();
        options.memoryMB = 4096;
        options.contentDir = contentDir();
        session = std::make_unique<GameSession>(options);
        mixer = sound::mixerOf(session->world());
        ASSERT_NE(mixer, nullptr);
        mixer->openLoopback([this](const std::int16_t* frames, std::size_t count) {
            mix.insert(mix.end(), frames, frames + 2 * count);
        });
    }
    void TearDown() override { Log::get().setEcho(true); }

    World& w() { return session->world(); }
    std::size_t now() const { return mix.size() / 2; }
    void run(double seconds)
    {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) session->step();
    }
    template <typename F>
    bool runUntil(F cond, double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (cond()) return true;
            session->step();
        }
        return cond();
    }
    // The next `seconds` of the mix, from now.
    std::vector<std::int16_t> listen(double seconds)
    {
        const std::size_t from = now();
        run(seconds);
        return {mix.begin() + static_cast<std::ptrdiff_t>(2 * from), mix.end()};
    }
    static double rms(const std::vector<std::int16_t>& s)
    {
        double sum = 0;
        for (const std::int16_t v : s) sum += double(v) * v;
        return s.empty() ? 0 : std::sqrt(sum / s.size()) / 32768;
    }
    static int peak(const std::vector<std::int16_t>& s)
    {
        int top = 0;
        for (const std::int16_t v : s) top = std::max(top, std::abs(int(v)));
        return top;
    }
    // Sign changes of the left channel per second: for one looped clip, in proportion to its pitch.
    static double crossings(const std::vector<std::int16_t>& s)
    {
        int n = 0;
        for (std::size_t i = 2; i < s.size(); i += 2) n += (s[i] >= 0) != (s[i - 2] >= 0);
        return n / (s.size() / 2.0 / sound::SoundOutput::kLoopbackRate);
    }

    void startCity(int level)
    {
        CrossSceneState::LevelNo = level;
        CrossSceneState::_index = 0;
        session->scenes().loadNow("GamePlay");
        gp = w().findObjectOfType<GamePlay>(true);
        ASSERT_NE(gp, nullptr);
    }
    // Through the intro to the start-engine button, and the engine started.
    void driveOn()
    {
        ASSERT_TRUE(runUntil([&] { return gp->StartEngine->activeInHierarchy(); }, 90));
        gp->Engine_Start();
        run(1.6);
    }
    // Only these sources are heard: every other one at volume 0, and none of
    // the table's own sounds (emitters, the bus's start and brake, clicks).
    void hearOnly(std::initializer_list<AudioSource*> sources)
    {
        for (AudioSource* s : w().findObjectsOfType<AudioSource>(true))
            if (std::find(sources.begin(), sources.end(), s) == sources.end()) s->volume = 0;
        sound::ClipTable table = mixer->table();
        table.scenes.clear();
        table.click.clear();
        table.reward.clear();
        mixer->setTable(std::move(table));
    }
    AudioSource* audios(int i) { return &gp->GameAudios[i].get(); }

    ScratchDir saves;
    std::unique_ptr<GameSession> session;
    sound::Mixer* mixer = nullptr;
    GamePlay* gp = nullptr;
    std::vector<std::int16_t> mix;
};

TEST_F(Heard, DrivingSoundsStopWithTheEngineAndComeBackWithIt)
{
    startCity(0);
    driveOn();
    hearOnly({audios(2), audios(3), audios(4), audios(5)});
    EXPECT_GT(rms(listen(1)), kHeard);
    gp->Engine_OFF();
    run(0.1);
    EXPECT_LE(peak(listen(2)), kSilentPeak);
    gp->Engine_Start();
    run(1.6);
    EXPECT_GT(rms(listen(1)), kHeard);
}

TEST_F(Heard, LeavingTheSceneStopsItsSources)
{
    startCity(0);
    driveOn();
    EXPECT_GT(rms(listen(1)), kHeard);
    EXPECT_GT(mixer->voiceCount(), 0u);
    w().system<Audio>()->setLevel(VolumeChannel::Music, 0);  // the menu's own music starts
    session->scenes().loadNow("MainMenu");
    run(0.1);
    EXPECT_LE(peak(listen(1)), kSilentPeak);
}

TEST_F(Heard, TheDoorsAreHeardAsTheyOpen)
{
    startCity(1);
    hearOnly({&gp->BusDoorSound.get()});
    Animator& doors = gp->BusDoors[0].get();
    ASSERT_TRUE(runUntil([&] { return doors.isTriggerSet("Open"); }, 40));
    // Opened in the frame just run: its mix is the last tick's.
    mix.resize(mix.size() - 2 * sound::SoundOutput::kLoopbackRate / 60);
    EXPECT_GT(rms(listen(2.5)), kHeard);
}

TEST_F(Heard, ThePauseIsSilenceAndTheResumeBringsItBack)
{
    startCity(0);
    driveOn();
    EXPECT_GT(rms(listen(1)), kHeard);
    gp->GamePause();
    run(0.1);
    EXPECT_LE(peak(listen(3)), kSilentPeak);
    gp->Game_Resume();
    run(0.1);
    EXPECT_GT(rms(listen(1)), kHeard);
}

TEST_F(Heard, TheEnginePitchRisesWithTheSpeed)
{
    startCity(0);
    driveOn();
    hearOnly({audios(3)});
    const double standing = crossings(listen(1));
    ASSERT_NE(engageRoute(w()), nullptr);
    const VehicleController* bus = VehicleRegistry::find(w())->activeVehicle();
    ASSERT_TRUE(runUntil([&] { return bus->speedKmh() > 35; }, 60));
    const double moving = crossings(listen(0.5));
    EXPECT_GT(moving, standing * 1.3) << "standing " << standing << " /s, moving " << moving << " /s";
}

TEST_F(Heard, AnAdOrTheBackgroundSilencesEverythingUntilItEnds)
{
    startCity(0);
    driveOn();
    bool held = false;
    w().setFrameHold([&] { return held; });
    const std::function<void(bool)> ways[] = {
        [&](bool on) { held = on; },                      // a full-screen ad holds the frames
        [&](bool on) { session->setAppPaused(on); },      // the app in the background
    };
    for (const auto& away : ways) {
        EXPECT_GT(rms(listen(1)), kHeard);
        away(true);
        run(0.1);
        EXPECT_LE(peak(listen(2)), kSilentPeak);
        away(false);
        run(0.1);
        EXPECT_GT(rms(listen(1)), kHeard);
    }
}

}  // namespace
}  // namespace bw::test
