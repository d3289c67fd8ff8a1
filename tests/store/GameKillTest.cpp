// The game's saving operations under SIGKILL: a day's claim writes the day
// and the cash, a level's final stop its progress and the cash, the garage's
// purchase of a bus its ownership and the cash. After any
// kill the save must hold both of an operation's keys or neither. The child
// dies just before a randomly chosen write to its files, so kills land
// inside commits and checkpoints, not only between frames.
#include "platform/store/PreferenceStore.h"

#include "KillChild.h"
#include "StoreTestSupport.h"
#include "platform/runtime/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

namespace bw {
namespace {

namespace fs = std::filesystem;

struct Keys {
    int first = 0;  // CurrentDay, levels0 or Vehicle1
    int cash = 0;
    bool operator==(const Keys&) const = default;
};

Keys parseKeys(const std::string& line)
{
    std::istringstream in(line.substr(2));
    Keys k;
    in >> k.first >> k.cash;
    return k;
}

struct Case {
    const char* mode;
    const char* firstKey;
    int rounds;
    int writesPerCycle;  // a little more than the file writes of one round of the child's operations
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.mode; }

class GameKill : public ::testing::TestWithParam<Case> {};

TEST_P(GameKill, AnOperationIsSavedWholeOrNotAtAll)
{
    log().setEcho(false);
    const Case c = GetParam();
    const char* seedText = std::getenv("BUSWAY_KILL_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261224u;
    SCOPED_TRACE("seed " + std::to_string(seed) + " (set BUSWAY_KILL_SEED to replay another)");
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> writeDist(1, c.writesPerCycle);

    test::TempDir dir;
    const fs::path saveDir = dir / "save";
    Keys saved;  // the last state the child reported committed
    int completed = 0;
    for (int round = 0; round < c.rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const test::KilledChild run = test::runToDeath(
            {GAME_KILL_CHILD, c.mode, BUSWAY_SOURCE_DIR "/content", saveDir.string(), std::to_string(writeDist(rng))});
        ASSERT_TRUE(run.problem.empty()) << run.problem;
        std::optional<Keys> inFlight;
        for (const std::string& line : run.lines) {
            if (line.starts_with("N ")) inFlight = parseKeys(line);
            if (line.starts_with("S ")) {
                saved = parseKeys(line);
                ASSERT_EQ(saved, *inFlight) << "the operation left other values than it should";
                inFlight.reset();
                ++completed;
            }
        }
        const fs::path file = saveDir / "prefs.sqlite3";
        if (!fs::exists(file)) continue;
        {
            test::RawDb raw(file);
            ASSERT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");
        }
        auto store = PreferenceStore::open(saveDir);
        const Keys found{store->getInt(c.firstKey), store->getInt("Total_Cash")};
        if (inFlight && found == *inFlight) {
            saved = found;  // the kill came after the commit, before the report
        } else {
            ASSERT_EQ(found, saved) << "the save holds half an operation: " << c.firstKey << " " << found.first
                                    << ", cash " << found.cash;
        }
    }
    EXPECT_GT(completed, c.rounds / 2);
}

INSTANTIATE_TEST_SUITE_P(Operations, GameKill,
                         ::testing::Values(Case{"claim", "CurrentDay", 40, 30}, Case{"level", "levels0", 40, 12},
                                           Case{"bus", "Vehicle1", 40, 12}),
                         [](const auto& info) { return std::string(info.param.mode); });

}  // namespace
}  // namespace bw
