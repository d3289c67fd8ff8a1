// The seven-day reward calendar on a screen of seven wired day buttons:
// the first run, claims and their countdowns, waits counted from the
// previous claim, the end of the calendar, a clock set back, a saved time
// that cannot be read, and the saved time's text form.
#include "meta/SevenDayRewards.h"

#include "app/GameSession.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>

namespace bw {
namespace {

namespace fs = std::filesystem;

class Calendar : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        saves_ = fs::temp_directory_path() / ("busway-rewards-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(saves_);
        session_ = std::make_unique<GameSession>(saves_, *WallClock::parseLocal("2024-03-04 10:00:00"));
    }
    void TearDown() override
    {
        session_.reset();
        fs::remove_all(saves_);
    }

    // The screen: seven day buttons wired to ClaimDay1..7, each with a label
    // and a lock, and the seven cash texts. Its first frame runs.
    void open()
    {
        World& w = world();
        screen_ = &w.createObject("Rewards")->addComponent<SevenDayRewards>();
        SevenDayRewards& s = *screen_;
        for (int day = 1; day <= 7; ++day) {
            const ObjRef button = w.createObject("Day" + std::to_string(day));
            Button& b = button->addComponent<Button>();
            b.onClick.push_back(
                {CompRef<Component>(screen_), s.type().findOp("ClaimDay" + std::to_string(day), ArgKind::None), {}});
            s.rewardButtons.push_back(&b);
            s.buttonText.push_back(&w.createObject("Label", button)->addComponent<Text>());
            s.lockImages.push_back(w.createObject("Lock", button));
        }
        for (CompRef<Text>* cash : {&s.Total_Coins, &s.Mode_Coins, &s.Level_Coins, &s.Level_Coins2, &s.CustomizationCoins1,
                                    &s.CustomizationCoins2, &s.CustomizationCoins3})
            *cash = &w.createObject("Cash")->addComponent<Text>();
        world().step(1.0 / 60);
    }
    // A later launch, the wall clock going on from where it stood: the
    // store read back from its file, a new screen.
    void relaunch()
    {
        const WallClock::TimePoint now = session_->clock().now();
        session_.reset();
        session_ = std::make_unique<GameSession>(saves_, now);
        open();
    }

    void run(double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) world().step(1.0 / 60);
    }
    // Moves the wall clock to just past this local time and runs a frame.
    void clockTo(const char* localTime)
    {
        const auto to = *WallClock::parseLocal(localTime) + std::chrono::milliseconds(1);
        session_->clock().shiftHours(std::chrono::duration<double, std::ratio<3600>>(to - session_->clock().now()).count());
        world().step(1.0 / 60);
    }
    // Presses day N's button as a player would; false when it did not respond.
    bool claim(int day) { return screen_->rewardButtons[day - 1]->press(); }

    std::string label(int day) const { return screen_->buttonText[day - 1]->text(); }
    bool clickable(int day) const { return screen_->rewardButtons[day - 1]->interactable; }
    bool locked(int day) const { return screen_->lockImages[day - 1]->activeSelf(); }
    std::vector<std::string> labels() const
    {
        std::vector<std::string> out;
        for (int day = 1; day <= 7; ++day) out.push_back(label(day));
        return out;
    }
    // Each day's label, then * when it can be clicked and L when its lock shows.
    std::vector<std::string> states() const
    {
        std::vector<std::string> out;
        for (int day = 1; day <= 7; ++day)
            out.push_back(label(day) + (clickable(day) ? " *" : "") + (locked(day) ? " L" : ""));
        return out;
    }
    World& world() { return session_->world(); }
    PreferenceStore& store() { return session_->store(); }

    fs::path saves_;
    std::unique_ptr<GameSession> session_;
    SevenDayRewards* screen_ = nullptr;
};

using Labels = std::vector<std::string>;

TEST_F(Calendar, OnTheFirstRunDayOneIsClaimableAndTheRestLocked)
{
    open();
    EXPECT_EQ(states(), (Labels{"Claim *", "Locked L", "Locked L", "Locked L", "Locked L", "Locked L", "Locked L"}));
    EXPECT_FALSE(store().hasKey("CurrentDay"));
    EXPECT_FALSE(store().hasKey("LastClaimTime"));
}

TEST_F(Calendar, AClaimPaysAndTheNextDayCountsDownFromIt)
{
    store().setInt("Total_Cash", 50);
    open();
    ASSERT_TRUE(claim(1));
    EXPECT_EQ(store().getInt("Total_Cash"), 350);
    EXPECT_EQ(store().getInt("CurrentDay"), 1);
    EXPECT_EQ(store().getString("LastClaimTime"), "2024-03-04 10:00:00");
    EXPECT_EQ(screen_->Total_Coins->text(), "350");
    EXPECT_EQ(screen_->CustomizationCoins3->text(), "350");
    EXPECT_FALSE(claim(1));  // claimed: it no longer responds

    run(1);
    EXPECT_EQ(states(), (Labels{"Claimed", "23:59:59 until unlock L", "Locked L", "Locked L", "Locked L", "Locked L",
                                "Locked L"}));
    EXPECT_FALSE(claim(2));

    relaunch();  // the wait survives a restart
    EXPECT_EQ(label(2), "23:59:59 until unlock");

    clockTo("2024-03-05 09:59:59");
    EXPECT_EQ(label(2), "00:00:01 until unlock");
    clockTo("2024-03-05 10:00:00");
    EXPECT_EQ(states()[1], "Claim *");

    // Day 3 waits 72 h from the day-2 claim, shown in whole hours.
    clockTo("2024-03-05 18:30:00");
    ASSERT_TRUE(claim(2));
    EXPECT_EQ(store().getInt("Total_Cash"), 950);
    run(1);
    EXPECT_EQ(label(3), "71:59:59 until unlock");
    clockTo("2024-03-08 18:29:59");
    EXPECT_EQ(label(3), "00:00:01 until unlock");
    clockTo("2024-03-08 18:30:00");
    EXPECT_EQ(label(3), "Claim");
}

TEST_F(Calendar, AfterTheSeventhClaimEveryDayReadsClaimed)
{
    open();
    const char* claimTimes[] = {"2024-03-04 10:00:00", "2024-03-05 10:00:00", "2024-03-08 10:00:00", "2024-03-13 10:00:00",
                                "2024-03-20 10:00:00", "2024-03-29 10:00:00", "2024-04-10 10:00:00"};
    for (int day = 1; day <= 7; ++day) {
        clockTo(claimTimes[day - 1]);
        ASSERT_TRUE(claim(day)) << "day " << day;
    }
    EXPECT_EQ(store().getInt("Total_Cash"), 300 * 28);
    EXPECT_EQ(store().getInt("CurrentDay"), 7);
    clockTo("2025-01-01 00:00:00");
    const Labels allClaimed(7, "Claimed");
    EXPECT_EQ(states(), allClaimed);
    relaunch();
    EXPECT_EQ(states(), allClaimed);
}

TEST_F(Calendar, AClockSetBackLengthensTheWait)
{
    open();
    ASSERT_TRUE(claim(1));
    run(1);
    session_->clock().shiftHours(-2);
    world().step(1.0 / 60);
    EXPECT_EQ(label(2), "25:59:59 until unlock");
    session_->clock().shiftHours(-100);
    world().step(1.0 / 60);
    EXPECT_EQ(label(2), "125:59:59 until unlock");
    EXPECT_FALSE(clickable(2));
}

TEST_F(Calendar, AnUnreadableClaimTimeKeepsTheSavedDay)
{
    for (const char* saved : {"last Tuesday", "2024-02-30 10:00:00", "", "04/03/2024 10:00:00"}) {
        SCOPED_TRACE(saved);
        store().setString("LastClaimTime", saved);
        store().setInt("CurrentDay", 3);
        store().setInt("Total_Cash", 1000);
        relaunch();
        // The time is unknown, so day 4 is open; the days claimed stay claimed.
        EXPECT_EQ(states(), (Labels{"Claimed", "Claimed", "Claimed", "Claim *", "Locked L", "Locked L", "Locked L"}));
        ASSERT_TRUE(claim(4));
        EXPECT_EQ(store().getInt("CurrentDay"), 4);
        EXPECT_EQ(store().getInt("Total_Cash"), 2200);
        EXPECT_TRUE(SevenDayRewards::parseTime(store().getString("LastClaimTime")).has_value());
        run(1);
        EXPECT_EQ(label(5), "167:59:59 until unlock");  // 168 h from this claim
    }
}

TEST(ClaimTimeText, ReadsBackWhatItWritesToTheSecond)
{
    for (const char* text : {"0001-01-01 00:00:00", "2024-02-29 23:59:59", "2024-03-31 02:30:00", "9999-12-31 23:59:59"}) {
        const auto t = SevenDayRewards::parseTime(text);
        ASSERT_TRUE(t.has_value()) << text;
        EXPECT_EQ(SevenDayRewards::formatTime(*t), text);
    }
    EXPECT_EQ(SevenDayRewards::formatTime(SevenDayRewards::earliestTime()), "0001-01-01 00:00:00");
    for (const char* bad : {"2023-02-29 00:00:00", "2024-04-31 10:00:00", "0000-01-01 00:00:00", "2024-03-04 24:00:00",
                            "2024-03-04 10:60:00", "2024-03-04 10:00:60", "2024-3-4 10:00:00", "2024-03-04T10:00:00",
                            "2024-03-04 10:00:00 ", "2024-03-04 10:00", "+024-03-04 10:00:00"})
        EXPECT_FALSE(SevenDayRewards::parseTime(bad).has_value()) << bad;
}

}  // namespace
}  // namespace bw
