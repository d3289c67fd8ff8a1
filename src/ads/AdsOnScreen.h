#pragma once
// The ads as they stand on screen: the full-screen ad that is up (its
// format, when it came on screen), the banners showing in their slots and
// how many impressions each format has made, and acting on the ad that is
// up as a player would (watch it to its end, or close it early). The
// renderer reads these to draw the ads; the scenario driver's ad commands
// use them too:
//
//   ad watch                -> watchCurrentAd(world)   (watch to the end: reward, then close)
//   ad close                -> closeCurrentAd(world)   (close early: no reward)
//   ads shown FORMAT N      -> adsShown(world, *sdk::parseAdFormat(FORMAT)) == N
//   banner SLOT showing     -> bannerShowing(world, SLOT) == true
//   banner SLOT hidden      -> bannerShowing(world, SLOT) == false
//
// FORMAT: banner, interstitial, rewarded, rewarded_interstitial, app_open.
// SLOT: a banner slot's field name or its part after "bannerView", e.g.
// bannerViewTopLeft or TopLeft, RectangleBottomLeft, SmartBottom.
// All work on the simulated SDKs installed by sdk::installSdks; main thread.
#include "platform/runtime/World.h"
#include "platform/sdk/AdsSdk.h"

#include <optional>
#include <string_view>

namespace bw {

// False when no full-screen ad is up (or no simulation is installed).
bool watchCurrentAd(World& world);
bool closeCurrentAd(World& world);
// The format of the full-screen ad that is up, if any.
std::optional<sdk::AdFormat> currentAd(World& world);
// When (the device's time, GameTime::deviceTime) the ad that is up came on screen.
std::optional<double> currentAdOnScreenAt(World& world);
// Impressions so far: full-screen ads that came on screen, banners that loaded.
int adsShown(World& world, sdk::AdFormat format);
// Whether the slot's banner is on screen now (loaded, not hidden, not
// destroyed); false without a manager. Null for an unknown slot name.
std::optional<bool> bannerShowing(World& world, std::string_view slot);

}  // namespace bw
