// Parsing the --clock moment and advancing the date and time with the engine's
// real time.
#include "platform/services/WallClock.h"

#include <cctype>
#include <cmath>
#include <initializer_list>

namespace bw {

namespace {

// Not owned: a clock set here must outlive its use, or be replaced through setCurrent before it is
// destroyed.
const WallClock* gCurrent = nullptr;

WallClock::Clock::duration toDuration(double seconds)
{
    return std::chrono::duration_cast<WallClock::Clock::duration>(std::chrono::duration<double>(seconds));
}

bool isLeapYear(int y)
{
    // So 2000 is a leap year and 2100 is not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be known to be 1 to 12, since it indexes the table.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads `width` digits at text[at]; -1 when any is not a digit.
int digits(std::string_view text, std::size_t at, std::size_t width)
{
    int v = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        // The caller guarantees that the range lies inside the text. The cast matters because
        // isdigit is undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

std::tm toLocal(WallClock::TimePoint t)
{
    const std::time_t seconds = WallClock::Clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace

WallClock::WallClock(TimePoint start, std::function<double()> elapsed) : start_(start), elapsed_(std::move(elapsed)) {}

WallClock::TimePoint WallClock::now() const
{
    // Nothing ticks in between: each reading is worked out afresh. Without an elapsed function the
    // clock stands still apart from shifts.
    return start_ + shift_ + toDuration(elapsed_ ? elapsed_() : 0.0);
}

std::tm WallClock::localNow() const
{
    return toLocal(now());
}

bool WallClock::shiftHours(double hours)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(std::abs(hours) <= kMaxShiftHours)) return false;
    using Seconds = std::chrono::duration<double>;
    // Worked out in floating-point seconds, so that a reading beyond the range is caught before
    // the integer clock could overflow.
    const double to = std::chrono::duration_cast<Seconds>(now().time_since_epoch()).count() + hours * 3600.0;
    // 1900-01-01 and 2201-01-01, in seconds from 1970 (UTC; a day's margin covers any time zone).
    constexpr double kEarliest = -2208988800.0 + 86400, kLatest = 7289654400.0 - 86400;
    // Ties the literal bounds above to the header's years: changing either year stops the build
    // until the seconds are updated as well.
    static_assert(kEarliestYear == 1900 && kLatestYear == 2200);
    if (!(to >= kEarliest && to <= kLatest)) return false;
    // Shifts add up: 24 hours followed by -1 leaves the clock 23 hours ahead.
    shift_ += toDuration(hours * 3600.0);
    return true;
}

std::optional<WallClock::Fields> WallClock::readFields(std::string_view text)
{
    // YYYY-MM-DD HH:MM:SS
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    // The length check above keeps all these offsets inside the text.
    const Fields f{digits(text, 0, 4),  digits(text, 5, 2),  digits(text, 8, 2),
                   digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2)};
    for (const int v : {f.year, f.month, f.day, f.hour, f.minute, f.second})
        if (v < 0) return std::nullopt;
    return f;
}

std::optional<WallClock::TimePoint> WallClock::parseLocal(std::string_view text)
{
    const std::optional<Fields> f = readFields(text);
    if (!f) return std::nullopt;
    const auto [year, month, day, hour, minute, second] = *f;
    // The month is tested before daysInMonth is called, and the short-circuit keeps a bad month
    // from reaching its table. 2023-02-29 fails here, while 2024-02-29 passes.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    // The clock counts nanoseconds in 64 bits, which run out in 2262: later
    // years would overflow inside from_time_t.
    if (year > kLatestYear) return std::nullopt;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;  // let the time zone say whether summer time applies
    const std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return Clock::from_time_t(t);
}

std::string WallClock::formatLocal(TimePoint t)
{
    const std::tm local = toLocal(t);
    char buffer[32];
    // The layout takes 19 characters for a four-digit year, the same form that parseLocal reads.
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

void WallClock::setCurrent(const WallClock* clock)
{
    gCurrent = clock;
}

const WallClock* WallClock::current()
{
    return gCurrent;
}

WallClock::TimePoint wallClockNow()
{
    // Checked at each call, so a change made by setCurrent shows in the next reading.
    return gCurrent != nullptr ? gCurrent->now() : WallClock::Clock::now();
}

std::tm wallClockLocalNow()
{
    // Goes through wallClockNow() so that the fallback to the machine's clock applies here too.
    return toLocal(wallClockNow());
}

}  // namespace bw
