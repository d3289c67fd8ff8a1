#pragma once
// Registers the start-up and shared script classes for scene files.
namespace bw {
// Registers Splash, Privacy, PercentageCounter, FrameRateManager,
// PanelSwitch and SceneLink under those names for scene files. Calling it
// again changes nothing.
void registerCoreScripts();
}  // namespace bw
