#pragma once
// The simulated ads as a player sees them: each banner that is on screen as
// a labelled box in its slot, and the full-screen ad that is up covering the
// game with its format's name, a countdown to its end and a close button.
// Closing it there is "ad close"; letting the countdown run out is the ad
// watched to its end, as the simulation does by itself.
#include "platform/runtime/World.h"
#include "platform/sdk/AdsSdk.h"
#include "platform/ui/UiGeometry.h"

#include <optional>
#include <string>
#include <vector>

namespace bw::screen {

struct BannerBox {
    std::string slot;  // "TopLeft", "RectangleBottomLeft", ...
    UiRect rect;       // screen pixels, y up
};

struct FullScreenAdView {
    sdk::AdFormat format;
    std::string title;        // "Interstitial ad"
    double secondsLeft = 0;   // until it has been watched to its end
    UiRect closeButton;       // screen pixels, y up
};

class AdsOverlay {
public:
    std::vector<BannerBox> banners(World& world, double screenWidth, double screenHeight) const;
    std::optional<FullScreenAdView> fullScreen(World& world, double screenWidth, double screenHeight) const;
    // A click while a full-screen ad is up goes to it alone: on its close
    // button it closes the ad early. Returns whether an ad took the click
    // (closed is set when it closed).
    bool click(World& world, double screenWidth, double screenHeight, double x, double y, bool& closed) const;
};

// The slot's rectangle on a screen of this size.
UiRect bannerRect(const sdk::AdSize& size, sdk::AdPosition position, double screenWidth, double screenHeight);

}  // namespace bw::screen
