#pragma once
// Every saved key of the game, in one place. The scripts reach the save
// store of their world as prefs().
// Composite keys are the fixed text followed by the decimal digits of a
// non-negative index, built with prefKey ("levels" + 3 is "levels3").
#include "platform/store/PrefKey.h"
#include "platform/store/PreferenceStore.h"

namespace bw {

namespace keys {

// Progress.
inline constexpr const char* levels = "levels";          // + k: city level k completed
inline constexpr const char* LevelsCity = "LevelsCity";  // + k: mini-bus level k completed
inline constexpr const char* Modes = "Modes";            // 1: the mini-bus mode is open
inline constexpr const char* main = "main";              // 1: the menu opens on the mode selection

// Cash.
inline constexpr const char* Total_Cash = "Total_Cash";
inline constexpr const char* LevelCash = "LevelCash";

// Controls: 0 steering wheel, 1 touch screen.
inline constexpr const char* control = "control";

// Start-up and first-run flags.
inline constexpr const char* Privacyload = "Privacyload";
inline constexpr const char* Oncee = "Oncee";
inline constexpr const char* FirstGameStart = "FirstGameStart";

// Garage.
inline constexpr const char* Vehicle = "Vehicle";  // + k: garage bus k owned
inline constexpr const char* SelectedBus = "SelectedBus";

// Profile.
inline constexpr const char* pic = "pic";
inline constexpr const char* name = "name";
inline constexpr const char* Flag = "Flag";
inline constexpr const char* Company = "Company";

// Daily rewards.
inline constexpr const char* LastClaimTime = "LastClaimTime";
inline constexpr const char* CurrentDay = "CurrentDay";

// The project's own settings live under busway.* (busway.window.*,
// busway.graphics.quality, busway.volume.*, busway.keys.*): the volumes in
// platform/audio/Volumes.h, the window's in src/render/WindowSettings.h; the
// README lists them.

}  // namespace keys
}  // namespace bw
