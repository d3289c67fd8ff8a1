/*
 * Pins the spelling of preference keys: prefKey joins texts and decimal numbers with no separator
 * and throws on a negative number.
 */
#include "platform/store/PrefKey.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace bw {
namespace {

TEST(PrefKey, BuildsKeysFromTextsAndDigits)
{
    const std::string name = "Bus";
    const std::string_view paint = "_paint";
    // Neighbouring numbers run together, so 0 and 4 give "04"; the underscores in Bus_2_paint come
    // from the texts themselves.
    const struct {
        std::string got, want;
    } cases[] = {
        {prefKey("levels", 3), "levels3"},
        {prefKey("Bus_", 2, "_paint"), "Bus_2_paint"},
        {prefKey("Bus", 1, "Unlocked", 0, 4), "Bus1Unlocked04"},
        {prefKey("Vehicle", 10), "Vehicle10"},
        {prefKey("Total_Cash"), "Total_Cash"},
        {prefKey(name, 7u, paint), "Bus7_paint"},
        {prefKey("x", INT_MAX), "x2147483647"},
        {prefKey("x", UINT64_MAX), "x18446744073709551615"},
        {prefKey(std::int16_t{5}, "a", 0L), "5a0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(PrefKey, RejectsNegativeNumbers)
{
    EXPECT_THROW(prefKey("levels", -1), std::invalid_argument);
    // A negative number is refused in the last place too, after valid parts.
    EXPECT_THROW(prefKey("Bus", 1, "Unlocked", INT_MIN), std::invalid_argument);
    EXPECT_THROW(prefKey(-7LL), std::invalid_argument);
}

}  // namespace
}  // namespace bw
