/*
 * Checks a clock that starts at a given local time and advances by the seconds a supplied function
 * returns, so tests move time by setting a variable or hold it still with a constant. Text is
 * parsed to a time point, and results are formatted back to text for comparison. Shifts add to the
 * running time and are refused outside a range of years. A clock can also be installed as the one
 * the game reads.
 */
#include "platform/services/WallClock.h"

#include <gtest/gtest.h>

namespace bw::test {
namespace {

TEST(WallClock, ParsesOnlyRealLocalTimes)
{
    for (const char* good : {"2024-06-15 12:30:45", "2024-02-29 00:00:00", "1999-12-31 23:59:59"}) {
        const auto t = WallClock::parseLocal(good);
        ASSERT_TRUE(t) << good;
        // Formatting must give back the same text, so a date that was silently moved to another
        // day would be caught.
        EXPECT_EQ(WallClock::formatLocal(*t), good);
    }
    for (const char* bad : {"", "2024-06-15", "2024-06-15T12:30:45", "2024-06-15 12:30", "2024-6-15 12:30:45",
                            "2024-06-15 12:30:45 ", " 2024-06-15 12:30:45", "2023-02-29 12:00:00", "2024-04-31 12:00:00",
                            "2024-13-01 12:00:00", "2024-00-10 12:00:00", "2024-06-00 12:00:00", "2024-06-15 24:00:00",
                            "2024-06-15 12:60:00", "2024-06-15 12:00:60", "2024-06-15 1a:00:00", "+024-06-15 12:00:00",
                            // past what the clock can hold (2262) or the game's last year
                            "2201-01-01 00:00:00", "2262-04-12 00:00:00", "2263-01-01 00:00:00", "9999-12-31 23:59:59"})
        EXPECT_FALSE(WallClock::parseLocal(bad)) << bad;
}

TEST(WallClock, RunsWithRealTimeAndShifts)
{
    double elapsed = 0;
    WallClock clock(*WallClock::parseLocal("2024-06-15 12:00:00"), [&] { return elapsed; });
    EXPECT_EQ(WallClock::formatLocal(clock.now()), "2024-06-15 12:00:00");
    elapsed = 90;
    EXPECT_EQ(WallClock::formatLocal(clock.now()), "2024-06-15 12:01:30");
    clock.shiftHours(24);
    EXPECT_EQ(WallClock::formatLocal(clock.now()), "2024-06-16 12:01:30");
    clock.shiftHours(-1.5);
    EXPECT_EQ(WallClock::formatLocal(clock.now()), "2024-06-16 10:31:30");
    // The 1.5 hours back from 12:01:30 stay within the 16th.
    EXPECT_EQ(clock.localNow().tm_mday, 16);
    EXPECT_EQ(clock.localNow().tm_hour, 10);
}

// Past the clock's range a shift would overflow or wrap round to another
// century silently: refused, and the clock left as it was.
TEST(WallClock, ShiftsStayWithinItsYears)
{
    WallClock clock(*WallClock::parseLocal("2024-06-15 12:00:00"), [] { return 0.0; });
    // 2.6 million hours are about 296 years, which would land near 2320, or near 1727 going back.
    EXPECT_FALSE(clock.shiftHours(2.6e6));
    EXPECT_FALSE(clock.shiftHours(-2.6e6));
    EXPECT_FALSE(clock.shiftHours(24.0 * 366 * 177));  // beyond 2200
    EXPECT_EQ(WallClock::formatLocal(clock.now()), "2024-06-15 12:00:00");
    EXPECT_TRUE(clock.shiftHours(24.0 * 365 * 100));
    // The first shift reached 2124, so the same one again would pass 2200. The refused shift adds
    // nothing, and going back 200 years from 2124 gives 1924.
    EXPECT_FALSE(clock.shiftHours(24.0 * 365 * 100)) << "shifts add up";
    EXPECT_TRUE(clock.shiftHours(-24.0 * 365 * 200));
    EXPECT_EQ(clock.localNow().tm_year + 1900, 1924);
}

TEST(WallClock, GameReadsTheCurrentClock)
{
    WallClock clock(*WallClock::parseLocal("2030-01-02 03:04:05"), [] { return 0.0; });
    WallClock::setCurrent(&clock);
    EXPECT_EQ(WallClock::formatLocal(wallClockNow()), "2030-01-02 03:04:05");
    // tm_year counts from 1900, so 2030 is 130.
    EXPECT_EQ(wallClockLocalNow().tm_year, 130);
    // The pointer refers to a local clock and must be cleared before that clock goes out of scope.
    WallClock::setCurrent(nullptr);
    // With no game running it is the machine's clock.
    const auto gap = wallClockNow() - WallClock::Clock::now();
    EXPECT_LT(std::chrono::abs(gap), std::chrono::seconds(5));
}

}  // namespace
}  // namespace bw::test
