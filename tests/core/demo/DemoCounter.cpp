// The demo scene's counter script: its fields, its frame steps, its reset
// between sessions and its registration.
#include "core/demo/DemoCounter.h"

#include "core/SaveKeys.h"
#include "core/SceneTerms.h"
#include "platform/runtime/SessionReset.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/services/WallClock.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>

namespace bw {

// Turns presses and passing seconds into texts, with its numbers kept in two places. Clicks, the
// player name and the bonus count go through the world's PreferenceStore, and the click text is
// redrawn from there; the seconds live in the instance. The functions are bound by name in bind,
// and the counting loop is started from onStart.
int DemoCounter::scenesStarted = 0;

namespace {
// The comma expression makes the call and then yields true, so a namespace-scope constant can run
// it during static initialization.
const bool resetWithEachSession = (SessionReset::add("DemoCounter", &DemoCounter::resetStatics), true);
// Known to every program this file is linked into, before its first session.
const bool registered = (TypeRegistry::get().add<DemoCounter>("DemoCounter"), true);
}  // namespace

namespace {

long long wallClockSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(wallClockNow().time_since_epoch()).count();
}

}  // namespace

void DemoCounter::bind(Binder<DemoCounter>& b)
{
    // The strings are separate from the member names, so renaming a member leaves its bound name
    // unchanged.
    b.field("secondsText", &DemoCounter::secondsText)
        .field("clicksText", &DemoCounter::clicksText)
        .field("bonusText", &DemoCounter::bonusText)
        .field("panel", &DemoCounter::panel)
        .field("step", &DemoCounter::step)
        .field("seconds", &DemoCounter::seconds)
        .field("inBackground", &DemoCounter::inBackground);
    b.staticField("scenesStarted", &DemoCounter::scenesStarted);
    b.op("Add", &DemoCounter::Add)
        .op("AddAmount", &DemoCounter::AddAmount)
        .op("SetPlayerName", &DemoCounter::SetPlayerName)
        .op("ClaimBonus", &DemoCounter::ClaimBonus)
        .op("OpenPanel", &DemoCounter::OpenPanel)
        .op("ClosePanel", &DemoCounter::ClosePanel)
        .op("SlowMotion", &DemoCounter::SlowMotion)
        .op("NormalSpeed", &DemoCounter::NormalSpeed)
        .op("Reload", &DemoCounter::Reload)
        .op("Quit", &DemoCounter::Quit);
}

void DemoCounter::onEnable()
{
    showClicks();
}

void DemoCounter::onStart()
{
    ++scenesStarted;
    startRoutine("CountSeconds", countSeconds());
}

void DemoCounter::onAppPause(bool paused)
{
    inBackground = paused;
    log().infof("DemoCounter: {}", paused ? "in the background" : "back in the foreground");
}

// Never returns by itself: the loop goes on until the routine is stopped. It waits before
// counting, so the text is first written after one second, with seconds already raised.
Routine DemoCounter::countSeconds()
{
    for (;;) {
        co_await wait(1);
        ++seconds;
        secondsText->setText(std::to_string(seconds));
    }
}

void DemoCounter::Add()
{
    addClicks(step);
}

void DemoCounter::AddAmount(int clicks)
{
    addClicks(clicks);
}

void DemoCounter::SetPlayerName(const std::string& name)
{
    PreferenceStore::of(world()).setString(kNameKey, name);
    log().infof("DemoCounter: player name set to '{}'", name);
}

void DemoCounter::ClaimBonus()
{
    PreferenceStore& store = PreferenceStore::of(world());
    const long long now = wallClockSeconds();
    const std::string lastText = store.getString(kLastBonusKey);
    long long last = 0;
    // Empty text, or text that does not start with a number, counts as never claimed, so the bonus
    // is granted.
    const bool claimedBefore =
        !lastText.empty() && std::from_chars(lastText.data(), lastText.data() + lastText.size(), last).ec == std::errc{};
    constexpr long long kDay = 24 * 60 * 60;
    // With last at 1000000, a press at 1086399 is 86399 seconds later and refused; at 1086400 it
    // is granted.
    if (claimedBefore && now - last < kDay) {
        bonusText->setText("Next bonus tomorrow");
        log().info("DemoCounter: the bonus is not ready yet");
        return;
    }
    const int bonus = store.getInt(kBonusKey) + 1;
    store.setInt(kBonusKey, bonus);
    // Written only on a grant, so a refused press does not push the next bonus further away.
    store.setString(kLastBonusKey, std::to_string(now));
    bonusText->setText(fmt::format("Bonus: {}", bonus));
    log().infof("DemoCounter: bonus {} claimed", bonus);
}

void DemoCounter::OpenPanel()
{
    show(panel);
}

void DemoCounter::ClosePanel()
{
    hide(panel);
}

void DemoCounter::SlowMotion()
{
    time().setTimeScale(0.5);
}

void DemoCounter::NormalSpeed()
{
    time().setTimeScale(1);
}

void DemoCounter::Reload()
{
    SceneManager::of(world()).loadScene(SceneManager::of(world()).activeScene());
}

void DemoCounter::Quit()
{
    application().quit();
}

void DemoCounter::addClicks(int clicks)
{
    PreferenceStore& store = PreferenceStore::of(world());
    // No member caches the total: with 4 stored, AddAmount(3) stores 7. The redraw must follow the
    // write because showClicks reads the store.
    store.setInt(kClicksKey, store.getInt(kClicksKey) + clicks);
    showClicks();
}

void DemoCounter::showClicks()
{
    clicksText->setText(fmt::format("Clicks: {}", PreferenceStore::of(world()).getInt(kClicksKey)));
}

}  // namespace bw
