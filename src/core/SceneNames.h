#pragma once
// The scenes the game loads by name. The first scene of the build is
// loaded by the engine at launch and never by name.
namespace bw::scenes {

inline constexpr const char* PrivacyPolicy = "PrivacyPolicy";
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* GamePlay = "GamePlay";
inline constexpr const char* MiniBusGamePlay = "Mini_Bus_GamePlay";

}  // namespace bw::scenes
