#pragma once
// The local date and time as the game sees it. It starts at a given moment
// (the --clock option, or the machine's clock at launch), runs with the
// engine's real time (headless: frames x 1/60 s, so runs repeat exactly) and
// can be shifted by scenarios to test day changes.
#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

class WallClock {
public:
    using Clock = std::chrono::system_clock;
    using TimePoint = Clock::time_point;

    // start: the reading at launch; elapsed: real seconds since launch
    // (usually the world's deviceTime, which runs on behind a full-screen ad).
    WallClock(TimePoint start, std::function<double()> elapsed);

    // The current reading: start + elapsed real time + shifts.
    TimePoint now() const;
    // The current reading as a local date and time (the machine's time zone).
    std::tm localNow() const;
    // Moves the clock by hours (fractional or negative) from now on. False,
    // and the clock left as it was, when the reading would leave the years
    // kEarliestYear to kLatestYear (the clock's own range ends in 1677 and
    // 2262, and a shift past it would wrap round silently).
    bool shiftHours(double hours);
    static constexpr double kMaxShiftHours = 24.0 * 366 * 200;  // one shift: two centuries
    static constexpr int kEarliestYear = 1900;
    static constexpr int kLatestYear = 2200;

    // The six numbers of "YYYY-MM-DD HH:MM:SS", read as they stand: null when
    // the text has another layout or any other character where a digit belongs.
    // Whether they make a date and a time is the reader's to check.
    struct Fields {
        int year, month, day, hour, minute, second;
    };
    static std::optional<Fields> readFields(std::string_view text);

    // "YYYY-MM-DD HH:MM:SS" as a local time, strictly: every digit present,
    // a real calendar date from 1970 to kLatestYear, hour 0-23, minute and
    // second 0-59. Null when not.
    static std::optional<TimePoint> parseLocal(std::string_view text);
    // The same layout back, in local time.
    static std::string formatLocal(TimePoint t);

    // The clock wallClockNow() reads; null falls back to the machine's clock.
    static void setCurrent(const WallClock* clock);
    static const WallClock* current();

private:
    TimePoint start_;
    std::function<double()> elapsed_;
    Clock::duration shift_{};
};

// "Now" for the game's scripts: the running game's wall clock, or the
// machine's clock when no game is running.
WallClock::TimePoint wallClockNow();
// The same as a local date and time (tm_year counts from 1900, tm_mon from 0).
std::tm wallClockLocalNow();

}  // namespace bw
