// The reward calendar's claims, waits and countdown texts, kept in the saves.
#include "meta/SevenDayRewards.h"

#include "core/Cash.h"
#include "core/SaveKeys.h"
#include "core/SceneTerms.h"
#include "platform/runtime/FailureEndsStep.h"
#include "platform/services/WallClock.h"

#include <fmt/format.h>

#include <climits>

namespace bw {

using namespace std::chrono;

// ---- the saved time ------------------------------------------------------------

SevenDayRewards::LocalTime SevenDayRewards::earliestTime()
{
    // Year 1 is the lowest year parseTime accepts, so this value survives being formatted and read
    // back as the default. It lies so far back that every wait counted from it is over.
    return local_days{year{1} / January / 1};
}

std::string SevenDayRewards::formatTime(LocalTime t)
{
    // Rounds down, not toward zero, so the time of day left over is never negative, even for dates
    // before 1970 such as the earliest time.
    const local_days day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss clock{t - day};
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                       clock.minutes().count(), clock.seconds().count());
}

std::optional<SevenDayRewards::LocalTime> SevenDayRewards::parseTime(std::string_view text)
{
    const std::optional<WallClock::Fields> f = WallClock::readFields(text);
    if (!f) return std::nullopt;
    const auto [y, mo, d, h, mi, s] = *f;
    // The lower bounds on month and day are tested before the casts to unsigned below, where a
    // negative number would turn into a large one.
    if (y < 1 || mo < 1 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Catches what the range tests let through, such as month 13 or 30 February; 29 February
    // passes only in a leap year.
    if (!date.ok()) return std::nullopt;
    return local_days{date} + hours{h} + minutes{mi} + seconds{s};
}

SevenDayRewards::LocalTime SevenDayRewards::localNow()
{
    const std::tm now = wallClockLocalNow();
    // std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 is January
    // 2024.
    const year_month_day date{year{now.tm_year + 1900}, month{static_cast<unsigned>(now.tm_mon + 1)},
                              day{static_cast<unsigned>(now.tm_mday)}};
    // A leap second reads as the last second of its minute.
    return local_days{date} + hours{now.tm_hour} + minutes{now.tm_min} + seconds{std::min(now.tm_sec, 59)};
}

// ---- the script ------------------------------------------------------------------

void SevenDayRewards::bind(Binder<SevenDayRewards>& b)
{
    b.field("Total_Coins", &SevenDayRewards::Total_Coins)
        .field("Mode_Coins", &SevenDayRewards::Mode_Coins)
        .field("Level_Coins", &SevenDayRewards::Level_Coins)
        .field("Level_Coins2", &SevenDayRewards::Level_Coins2)
        .field("CustomizationCoins1", &SevenDayRewards::CustomizationCoins1)
        .field("CustomizationCoins2", &SevenDayRewards::CustomizationCoins2)
        .field("CustomizationCoins3", &SevenDayRewards::CustomizationCoins3)
        .field("rewardButtons", &SevenDayRewards::rewardButtons)
        .field("buttonText", &SevenDayRewards::buttonText)
        .field("lockImages", &SevenDayRewards::lockImages)
        .field("currentDay", &SevenDayRewards::currentDay);
    b.op("ClaimDay1", &SevenDayRewards::ClaimDay1)
        .op("ClaimDay2", &SevenDayRewards::ClaimDay2)
        .op("ClaimDay3", &SevenDayRewards::ClaimDay3)
        .op("ClaimDay4", &SevenDayRewards::ClaimDay4)
        .op("ClaimDay5", &SevenDayRewards::ClaimDay5)
        .op("ClaimDay6", &SevenDayRewards::ClaimDay6)
        .op("ClaimDay7", &SevenDayRewards::ClaimDay7)
        .op("updatetotalscore", &SevenDayRewards::updatetotalscore);
}

void SevenDayRewards::onStart()
{
    InitializeRewards();
}

void SevenDayRewards::onUpdate()
{
    UpdateButtonTimers();
}

void SevenDayRewards::InitializeRewards()
{
    // A saved time that cannot be read leaves the one in memory (the
    // earliest time on a fresh screen, so the next day is claimable), but
    // the saved day is still read: otherwise day 1 would come round again
    // and its claim would overwrite the player's progress.
    failureEndsStepSilently([&] {
        // An absent key yields the earliest time as text, so it goes through the same parsing as a
        // real saved time.
        if (const auto saved = parseTime(prefs().getString(keys::LastClaimTime, formatTime(earliestTime()))))
            lastClaimTime = *saved;
    });
    failureEndsStepSilently([&] {
        currentDay = prefs().getInt(keys::CurrentDay, 0);
        for (int i = 0; i < rewardButtons.length(); ++i) {
            // Every button starts disabled, the current day's too; UpdateButtonTimers enables that
            // one once its wait is over. With currentDay 2, indices 0 and 1 read "Claimed" and the
            // rest "Locked".
            rewardButtons[i]->interactable = false;
            if (i == currentDay) {
                show(lockImages[i]);
                buttonText[i]->setText("Locked");
            } else if (i < currentDay) {
                buttonText[i]->setText("Claimed");
                hide(lockImages[i]);
            } else {
                buttonText[i]->setText("Locked");
                show(lockImages[i]);
            }
        }
    });
}

// Works out the current day's state afresh from the clock on each update, so nothing has to be
// scheduled and time spent away from the game counts toward the wait.
void SevenDayRewards::UpdateButtonTimers()
{
    failureEndsStepSilently([&] {
        // After the seventh claim currentDay is 7, which has neither a button nor an interval.
        if (currentDay >= rewardButtons.length()) return;
        // If the clock is set back before the last claim, this is negative and the time shown
        // grows beyond the full wait.
        const seconds elapsed = localNow() - lastClaimTime;
        const seconds wait = unlockIntervals.at(static_cast<std::size_t>(currentDay));
        // Reaching the wait exactly is enough. Index 0 has a wait of zero, so on a fresh save day
        // 1 opens at the first update.
        if (elapsed >= wait) {
            rewardButtons[currentDay]->interactable = true;
            buttonText[currentDay]->setText("Claim");
            hide(lockImages[currentDay]);
        } else {
            // Hours are not split into days: 90 minutes into the 72-hour wait, 253800 seconds
            // remain, shown as 70:30:00. The longest wait needs three hour digits, which the
            // two-digit minimum width allows.
            const long long remaining = (wait - elapsed).count();
            buttonText[currentDay]->setText(fmt::format("{:02}:{:02}:{:02} until unlock", remaining / 3600,
                                                        remaining % 3600 / 60, remaining % 60));
            rewardButtons[currentDay]->interactable = false;
            show(lockImages[currentDay]);
        }
    });
}

// Closes the claimed day and starts the next wait; the cash is paid separately by
// UpdateTotalScore.
void SevenDayRewards::CollectReward(int dayIndex)
{
    failureEndsStepSilently([&] {
        buttonText[dayIndex]->setText("Claimed");
        rewardButtons[dayIndex]->interactable = false;
        hide(lockImages[dayIndex]);

        // The next day's wait counts from this moment, not from when the day became claimable, so
        // claiming late moves the later days back too.
        lastClaimTime = localNow();
        prefs().setString(keys::LastClaimTime, formatTime(lastClaimTime));

        currentDay += 1;
        prefs().setInt(keys::CurrentDay, currentDay);
        // Flushed after both keys are set, so the new day and its claim time are written out
        // together.
        prefs().flush();

        // Reads back the values just saved and relabels every button; the next day shows "Locked"
        // until the next update puts its countdown there.
        InitializeRewards();
    });
}

void SevenDayRewards::UpdateTotalScore(int bonus)
{
    failureEndsStepSilently([&] {
        // A missing balance counts as 0. The new balance goes only to the saves; the texts change
        // when updatetotalscore runs.
        prefs().setInt(keys::Total_Cash, cashAfter(prefs().getInt(keys::Total_Cash, 0), bonus));
        prefs().flush();
    });
}

void SevenDayRewards::updatetotalscore()
{
    failureEndsStepSilently([&] {
        // The texts are filled in this order, so a failure at one leaves those after it with their
        // old balance.
        for (const CompRef<Text>* text : {&Total_Coins, &Mode_Coins, &Level_Coins, &Level_Coins2, &CustomizationCoins1,
                                          &CustomizationCoins2, &CustomizationCoins3})
            (*text)->setText(std::to_string(prefs().getInt(keys::Total_Cash, 0)));
    });
}

// Takes the day number from 1, while the lists count from 0: day 3 collects index 2 and pays 900.
// The texts come last because they show the saved balance. Each of the three steps guards its own
// failures, so one that ends early does not keep the next from running.
void SevenDayRewards::claimDay(int day)
{
    CollectReward(day - 1);
    UpdateTotalScore(300 * day);
    updatetotalscore();
}

void SevenDayRewards::ClaimDay1() { claimDay(1); }
void SevenDayRewards::ClaimDay2() { claimDay(2); }
void SevenDayRewards::ClaimDay3() { claimDay(3); }
void SevenDayRewards::ClaimDay4() { claimDay(4); }
void SevenDayRewards::ClaimDay5() { claimDay(5); }
void SevenDayRewards::ClaimDay6() { claimDay(6); }
void SevenDayRewards::ClaimDay7() { claimDay(7); }

void registerSevenDayRewards()
{
    // Once only: wired button calls point into the binding table.
    static const bool registered = [] {
        TypeRegistry::get().add<SevenDayRewards>("SevenDayRewards");
        // The value only gives the static something to be initialized with, which is what runs the
        // registration on the first call.
        return true;
    }();
    (void)registered;
}

}  // namespace bw
