// Lightning: its dark pauses, flashes and thunder drawn from the world's
// seeded random source, so each wait can be checked exactly; stopping when
// disabled and starting over when enabled again.
#include "effects/Lightning.h"
#include "effects/RegisterEffects.h"
#include "platform/input/Input.h"
#include "platform/input/Random.h"
#include "platform/services/AudioSource.h"
#include "platform/runtime/World.h"

#include <gtest/gtest.h>

#include <vector>

namespace bw {
namespace {

constexpr double kFrame = 1.0 / 60;

class LightningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::get().setEcho(false);
        Log::get().clear();
        registerEffectScripts();
    }
    void TearDown() override { Log::get().setEcho(true); }

    // A storm on `seed`: the flash starts dark, the thunder plays on the
    // storm's own source.
    void build(std::uint64_t seed, List<std::string> clips = {"thunder_a", "thunder_b", "thunder_c"}, bool withSource = true)
    {
        installInput(world, InputOptions{.seed = seed});
        flash = world.createObject("Flash");
        flash->setActive(false);
        storm = world.createObject("Storm");
        world.beginBatch();
        if (withSource) {
            source = &storm->addComponent<AudioSource>();
            source->playOnAwake = false;
        }
        lightning = &storm->addComponent<Lightning>();
        lightning->lightning = flash;
        lightning->Thunder = std::move(clips);
        world.endBatch();
    }

    // Runs until the flash's state or the thunder count changes (or the time is up).
    struct Change {
        double time;
        bool flashOn;
        int thunders;
    };
    Change runToNextChange(double limit = 100)
    {
        const bool on = flash->activeSelf();
        const int plays = thunders();
        for (double t = 0; t < limit; t += kFrame) {
            world.step(kFrame);
            if (flash->activeSelf() != on || thunders() != plays) break;
        }
        return {world.time().time(), flash->activeSelf(), thunders()};
    }
    int thunders() const { return source != nullptr ? source->playCount() : 0; }

    World world;
    ObjRef flash, storm;
    Lightning* lightning = nullptr;
    AudioSource* source = nullptr;
};

// A wait of `drawn` seconds that began at `from` ends on the first frame at or past its end.
void expectWaited(double from, double to, double drawn, const char* what)
{
    EXPECT_GE(to - from, drawn - 1e-6) << what;
    EXPECT_LT(to - from, drawn + kFrame + 1e-6) << what;
}

class LightningSeeds : public LightningTest, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(LightningSeeds, EachWaitIsTheNextDrawOfItsRange)
{
    const std::uint64_t seed = GetParam();
    build(seed);
    Random mirror(seed);  // draws what the storm draws, in the same order
    double last = 0;
    for (int cycle = 0; cycle < 3; ++cycle) {
        const double dark = mirror.range(2.0, 30.0);
        const Change on = runToNextChange();
        ASSERT_TRUE(on.flashOn);
        EXPECT_EQ(on.thunders, cycle);
        expectWaited(last, on.time, dark, "dark pause");

        const double beforeThunder = mirror.range(0.25, 2.0);
        const int clip = mirror.range(0, 3);
        const Change thunder = runToNextChange();
        ASSERT_TRUE(thunder.flashOn);
        EXPECT_EQ(thunder.thunders, cycle + 1);
        EXPECT_EQ(source->clip, lightning->Thunder[clip]);
        expectWaited(on.time, thunder.time, beforeThunder, "flash before the thunder");

        const double after = mirror.range(0.05, 0.1);
        const Change off = runToNextChange();
        ASSERT_FALSE(off.flashOn);
        expectWaited(thunder.time, off.time, after, "flash after the thunder");
        // The whole flash: 0.3 to 2.1 s, give or take a frame.
        EXPECT_GE(off.time - on.time, 0.3 - 1e-6);
        EXPECT_LT(off.time - on.time, 2.1 + 2 * kFrame);
        last = off.time;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LightningSeeds, ::testing::Values(1u, 2u, 3u, 99u));

TEST_F(LightningTest, DisablingStopsTheStormAndDarkensTheFlash)
{
    build(5);
    ASSERT_TRUE(runToNextChange().flashOn);
    storm->setActive(false);
    EXPECT_FALSE(flash->activeSelf());
    EXPECT_FALSE(runToNextChange(60).flashOn);  // a minute of calm
    EXPECT_EQ(thunders(), 0);

    // Enabled again: a whole dark pause first, drawn afresh.
    Random mirror(5);
    mirror.range(2.0, 30.0);  // the first pause and the wait for the thunder, already drawn
    mirror.range(0.25, 2.0);
    const double dark = mirror.range(2.0, 30.0);
    const double from = world.time().time();
    storm->setActive(true);
    const Change on = runToNextChange();
    ASSERT_TRUE(on.flashOn);
    expectWaited(from, on.time, dark, "dark pause after enabling");

    // Disabling the script alone stops it too; enabling it runs one storm, not two.
    lightning->setEnabled(false);
    EXPECT_FALSE(flash->activeSelf());
    EXPECT_FALSE(lightning->isRoutineRunning("Flashes"));
    lightning->setEnabled(true);
    EXPECT_EQ(lightning->runningRoutines(), std::vector<std::string>{"Flashes"});
}

TEST_F(LightningTest, WithoutThunderTheFlashesGoOnSilently)
{
    build(8, {}, /*withSource=*/false);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(runToNextChange().flashOn, i % 2 == 0);
    EXPECT_EQ(Log::get().errorCount(), 0u);
}

}  // namespace
}  // namespace bw
