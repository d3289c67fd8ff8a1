#pragma once
// The script of the scenario driver's demo scene (tests/core/demo), and of
// the render tests' board: counts seconds into a text, counts presses into
// the saves, grants a bonus once a day by the wall clock, opens and closes a
// panel. The game never names it: only the programs that link this file in
// (the tests and busway-demo) know the class.
#include "platform/runtime/Script.h"
#include "platform/ui/Text.h"

#include <string>

namespace bw {

class DemoCounter : public Script {
public:
    // Save keys.
    static constexpr const char* kClicksKey = "Demo_Clicks";
    static constexpr const char* kNameKey = "Demo_Name";
    static constexpr const char* kBonusKey = "Demo_Bonus";
    static constexpr const char* kLastBonusKey = "Demo_LastBonus";  // wall clock, seconds since 1970, as text

    CompRef<Text> secondsText;
    CompRef<Text> clicksText;
    CompRef<Text> bonusText;
    ObjRef panel;
    int step = 1;          // clicks one Add press counts
    int seconds = 0;       // seconds counted in this scene
    bool inBackground = false;

    // Scenes this script started in during this run (survives scene loads).
    static int scenesStarted;
    static void resetStatics() { scenesStarted = 0; }

    static void bind(Binder<DemoCounter>& b);

    void onEnable() override;
    void onStart() override;
    void onAppPause(bool paused) override;

    void Add();
    void AddAmount(int clicks);
    void SetPlayerName(const std::string& name);
    // Grants one bonus when a day has passed on the wall clock since the last.
    void ClaimBonus();
    void OpenPanel();
    void ClosePanel();
    void SlowMotion();
    void NormalSpeed();
    void Reload();
    void Quit();

private:
    Routine countSeconds();
    void addClicks(int clicks);
    void showClicks();
};

}  // namespace bw
