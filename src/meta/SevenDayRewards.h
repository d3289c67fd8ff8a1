#pragma once
// The seven-day reward calendar of the main menu: seven day buttons claimed
// one after another, each after a longer wait counted from the previous
// claim, each paying 300 times its day number into the saved cash.
//
// Saved: "CurrentDay" (days claimed, 0 to 7) and "LastClaimTime", the local
// date and time of the last claim as "YYYY-MM-DD HH:MM:SS" (the player's
// clock, to the second). Waits compare local clock readings, so a day-2
// claim at 10:00 makes day 3 claimable at 10:00 three days later whatever
// summer time does in between.
#include "platform/runtime/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

class SevenDayRewards : public Script {
public:
    using LocalTime = std::chrono::local_seconds;

    // The seven cash displays of the menu's panels, all showing the saved cash.
    CompRef<Text> Total_Coins, Mode_Coins, Level_Coins, Level_Coins2;
    CompRef<Text> CustomizationCoins1, CustomizationCoins2, CustomizationCoins3;
    List<CompRef<Button>> rewardButtons;  // day 1 first; seven expected
    List<CompRef<Text>> buttonText;       // each day button's label
    List<ObjRef> lockImages;              // each day button's lock picture

    LocalTime lastClaimTime = earliestTime();  // local time of the last claim
    int currentDay = 0;                        // next day to claim, 0 to 7; 7: all claimed

    // Wait before day index i can be claimed, counted from the previous claim.
    static constexpr std::array<std::chrono::hours, 7> unlockIntervals{
        std::chrono::hours{0},  std::chrono::hours{24},  std::chrono::hours{72},  std::chrono::hours{120},
        std::chrono::hours{168}, std::chrono::hours{216}, std::chrono::hours{288}};

    void onStart() override;
    void onUpdate() override;

    // Day N: collects day index N - 1, pays 300 x N, refreshes the cash texts.
    void ClaimDay1();
    void ClaimDay2();
    void ClaimDay3();
    void ClaimDay4();
    void ClaimDay5();
    void ClaimDay6();
    void ClaimDay7();
    // Writes the saved cash into the seven cash texts.
    void updatetotalscore();

    // The saved text form of a local time, and back: "YYYY-MM-DD HH:MM:SS",
    // years 0001 to 9999. Parsing is strict (every digit, a real calendar
    // date, 0-23 h, 0-59 min and s) and gives null otherwise.
    static std::string formatTime(LocalTime t);
    static std::optional<LocalTime> parseTime(std::string_view text);
    // What an absent "LastClaimTime" stands for: 0001-01-01 00:00:00.
    static LocalTime earliestTime();
    // The engine's wall clock as a local time, to the second.
    static LocalTime localNow();

    static void bind(Binder<SevenDayRewards>& b);

private:
    void InitializeRewards();
    void UpdateButtonTimers();
    void CollectReward(int dayIndex);
    void UpdateTotalScore(int bonus);
    void claimDay(int day);
};

// Registers SevenDayRewards for scene files. Calling it again changes nothing.
void registerSevenDayRewards();

}  // namespace bw
