// A child process writes and flushes preferences and is SIGKILLed at random
// moments; every write it reported as flushed must be in the file afterwards.
#include "platform/store/PreferenceStore.h"

#include "KillChild.h"
#include "StoreTestSupport.h"
#include "platform/runtime/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace bw {
namespace {

namespace fs = std::filesystem;

TEST(StoreKill, FlushedWritesSurviveSigkill)
{
    log().setEcho(false);
    const char* seedText = std::getenv("BUSWAY_KILL_SEED");
    // The default seed is fixed, so an ordinary run draws the same report counts and delays each
    // time; the moment of the kill still depends on scheduling.
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20240611u;
    SCOPED_TRACE("seed " + std::to_string(seed) + " (set BUSWAY_KILL_SEED to replay another)");
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> reportsDist(0, 6);
    std::uniform_int_distribution<int> delayDist(0, 3000);

    test::TempDir dir;
    const fs::path saveDir = dir / "save";
    std::vector<int> flushed;
    // The first value the next child writes. After reports 1, 2 and 3 it becomes 4, even if the
    // killed child had already begun 4, so an unreported value is simply written again.
    int next = 1;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Some rounds kill the child while it is still creating or opening the file.
        const int reports = reportsDist(rng);
        const auto delay = std::chrono::microseconds(delayDist(rng));
        const test::KilledChild run = test::runAndKill({STORE_KILL_CHILD, saveDir.string(), std::to_string(next)},
                                                       reports, delay, [](const std::string&) { return true; });
        ASSERT_TRUE(run.problem.empty()) << run.problem;
        for (const std::string& line : run.lines) flushed.push_back(std::stoi(line));
        if (!run.lines.empty()) next = flushed.back() + 1;

        if (fs::exists(saveDir / "prefs.sqlite3")) {
            // The raw connection closes at the end of this block, before the store opens the file.
            test::RawDb raw(saveDir / "prefs.sqlite3");
            ASSERT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");
        }
        auto store = PreferenceStore::open(saveDir);
        // Checks the values from all rounds so far, so a later kill cannot lose earlier ones
        // unnoticed. Values start at 1, so the default of -1 never matches.
        for (int v : flushed) {
            ASSERT_EQ(store->getInt(prefKey("v", v), -1), v);
            ASSERT_EQ(store->getString(prefKey("s", v)), "text-" + std::to_string(v));
        }
        if (!flushed.empty()) {
            // The counter may be ahead of the last report, since the child can commit a new value
            // and die before printing it.
            ASSERT_GE(store->getInt("counter"), flushed.back());
        }
        for (const auto& e : fs::directory_iterator(saveDir))
            ASSERT_FALSE(e.path().filename().string().starts_with("prefs.sqlite3.corrupt")) << e.path();
    }
    // Guards against a run that proves nothing because the children died before reporting; 60
    // rounds asking for three reports on average request about 180.
    EXPECT_GT(flushed.size(), 60u);
}

}  // namespace
}  // namespace bw
