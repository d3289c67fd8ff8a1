// Plays one saving operation of the game over and over on the shipped
// scenes; the game kill test SIGKILLs it at random moments.
//   claim: the clock on to the next day's unlock, then its button; after
//          day 7 the calendar starts again.
//   level: city level 1's final stop, after a frame that clears its progress.
//   bus:   the garage's second bus bought with cash, after a frame that
//          makes it unowned again and gives back its price.
// Before each operation it prints "N <keys>", the keys the operation must
// leave; after the frame that committed them, "S <keys>". Keys are printed as
// "CurrentDay Total_Cash", "levels0 Total_Cash" or "Vehicle1 Total_Cash".
// With KILL_AT_WRITE it dies just before that write to its files.
// Usage: game_kill_child claim|level|bus CONTENT_DIR SAVE_DIR [KILL_AT_WRITE]
#include "KillAtWrite.h"
#include "app/GameSession.h"
#include "city/Player.h"
#include "core/CrossSceneState.h"
#include "garage/VehicleSelection.h"
#include "meta/SevenDayRewards.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace bw;

void say(char kind, int first, int cash)
{
    const std::string line = std::string(1, kind) + " " + std::to_string(first) + " " + std::to_string(cash) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(1);
}

[[noreturn]] void fail(const char* why)
{
    std::fprintf(stderr, "game_kill_child: %s\n", why);
    std::_Exit(3);
}

// Runs frames until done() holds, then the frame that commits what it saw.
template <typename Done>
void runUntil(GameSession& s, Done done, const char* what)
{
    for (int i = 0; !done(); ++i) {
        if (i > 60 * 120) fail(what);
        s.step();
    }
    s.step();
}

void claims(GameSession& s)
{
    PreferenceStore& store = s.store();
    for (;;) {
        s.scenes().loadNow("MainMenu");
        s.world().findByPath("CANVAS/SevenDayRewards")->setActive(true);
        s.step();
        for (int day = store.getInt("CurrentDay"); day < 7; ++day) {
            // An hour past the unlock, counted from the saved claim (an earlier run's clock may have been ahead).
            const auto last = WallClock::parseLocal(store.getString("LastClaimTime"));
            const auto unlock = (last ? *last : s.clock().now()) + SevenDayRewards::unlockIntervals[day] + std::chrono::hours(1);
            s.clock().shiftHours(std::chrono::duration<double, std::ratio<3600>>(unlock - s.clock().now()).count());
            s.step();
            const int cash = store.getInt("Total_Cash");
            say('N', day + 1, cash + 300 * (day + 1));
            Button& b = *s.world().findByPath("CANVAS/SevenDayRewards/Day" + std::to_string(day + 1))->getComponent<Button>();
            if (!b.press()) fail("a day button did not respond");
            s.step();
            say('S', store.getInt("CurrentDay"), store.getInt("Total_Cash"));
        }
        say('N', 0, store.getInt("Total_Cash"));
        store.setInt("CurrentDay", 0);
        s.step();
        say('S', store.getInt("CurrentDay"), store.getInt("Total_Cash"));
    }
}

void levels(GameSession& s)
{
    PreferenceStore& store = s.store();
    for (;;) {
        say('N', 0, store.getInt("Total_Cash"));
        store.setInt("levels0", 0);
        s.step();
        say('S', store.getInt("levels0"), store.getInt("Total_Cash"));

        CrossSceneState::LevelNo = 0;
        s.scenes().loadNow("GamePlay");
        s.step();
        Collider* stop = nullptr;
        for (Collider* c : s.world().findObjectsOfType<Collider>(true))
            if (c->gameObject().compareTag("Level_One")) stop = c;
        Player* bus = s.world().findObjectOfType<Player>();
        if (stop == nullptr || bus == nullptr) fail("no final stop or no bus in level 1");
        const int cash = store.getInt("Total_Cash");
        say('N', 1, cash + 500);
        bus->onTriggerEnter(*stop);
        runUntil(s, [&] { return store.getInt("levels0") == 1; }, "the final stop never completed the level");
        say('S', store.getInt("levels0"), store.getInt("Total_Cash"));
    }
}

void buses(GameSession& s)
{
    PreferenceStore& store = s.store();
    CrossSceneState::_index = 1;
    s.scenes().loadNow("MainMenu");
    runUntil(s, [] { return VehicleSelection::instance.alive(); }, "the bus browser never started");
    VehicleSelection& browser = *VehicleSelection::instance;
    const int price = browser.VehiclePrice[1];
    for (;;) {
        say('N', 0, store.getInt("Total_Cash") + price);
        store.setInt("Vehicle1", 0);
        store.setInt("Total_Cash", store.getInt("Total_Cash") + price);
        s.step();
        say('S', store.getInt("Vehicle1"), store.getInt("Total_Cash"));

        say('N', 1, store.getInt("Total_Cash") - price);
        browser.Buy();
        s.step();
        say('S', store.getInt("Vehicle1"), store.getInt("Total_Cash"));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s claim|level|bus CONTENT_DIR SAVE_DIR [KILL_AT_WRITE]\n", argv[0]);
        return 64;
    }
    if (argc == 5) test::killAtWriteNumber(std::atoll(argv[4]));
    Log::get().setEcho(false);
    AppOptions options;
    options.headless = true;
    options.contentDir = argv[2];
    options.saveDir = argv[3];
    options.memoryMB = 4096;
    options.sdk.ads = sdk::AdFill::Offline;
    GameSession session(options);
    if (std::string(argv[1]) == "claim") claims(session);
    if (std::string(argv[1]) == "level") levels(session);
    if (std::string(argv[1]) == "bus") buses(session);
    return 64;
}
