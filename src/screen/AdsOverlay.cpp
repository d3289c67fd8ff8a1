// Placing the banners on screen, the full-screen ad's view, and clicks on its
// close button.
#include "screen/AdsOverlay.h"

#include "ads/AdsBanners.h"
#include "ads/AdsOnScreen.h"
#include "platform/sdk/SimulationSettings.h"

#include <algorithm>

namespace bw::screen {

namespace {

// Turns the world's current ad state into rectangles and text to draw, in screen pixels with y up,
// and keeps nothing between calls. The banner list walks the slot table and places each showing
// slot with bannerRect. A click rebuilds the full-screen view and tests its close button, so
// drawing and clicking must pass the same screen size or the button hit is not the one seen.
constexpr std::string_view kSlotPrefix = "bannerView";

// The simulation watches an ad to its end this long after it came up.
double autoWatchSeconds()
{
    return sdk::SimulationSettings{}.autoWatchSeconds;
}

std::string titleOf(sdk::AdFormat format)
{
    switch (format) {
    case sdk::AdFormat::Banner: return "Banner ad";
    case sdk::AdFormat::Interstitial: return "Interstitial ad";
    case sdk::AdFormat::Rewarded: return "Rewarded ad";
    case sdk::AdFormat::RewardedInterstitial: return "Rewarded interstitial ad";
    case sdk::AdFormat::AppOpen: return "App open ad";
    }
    return "Ad";
}

}  // namespace

UiRect bannerRect(const sdk::AdSize& size, sdk::AdPosition position, double w, double h)
{
    // Ad sizes are in density-independent pixels; a 720-pixel-high screen is one pixel each.
    const double dp = std::max(1.0, h / 720.0);
    // On a 1440-pixel-high screen dp is 2 and the standard banner is 640 by 100; below 720 pixels
    // dp stays 1, so banners do not shrink further.
    double bw = 320 * dp, bh = 50 * dp;
    switch (size.kind) {
    case sdk::AdSize::Kind::Standard: break;
    case sdk::AdSize::Kind::MediumRectangle: bw = 300 * dp; bh = 250 * dp; break;
    case sdk::AdSize::Kind::Smart: bw = w; bh = 50 * dp; break;
    case sdk::AdSize::Kind::Adaptive:
        // kFullWidth is a marker, not a width to scale. Other widths are scaled by dp and cut to
        // the screen's.
        bw = size.width == sdk::AdSize::kFullWidth ? w : std::min(w, size.width * dp);
        bh = 60 * dp;
        break;
    }
    // Starts centred on both axes; each case then overrides just the axes it pins, so Top keeps
    // the centred x.
    double x = (w - bw) / 2, y = (h - bh) / 2;
    switch (position) {
    case sdk::AdPosition::Top: y = h - bh; break;
    case sdk::AdPosition::Bottom: y = 0; break;
    case sdk::AdPosition::TopLeft: x = 0; y = h - bh; break;
    case sdk::AdPosition::TopRight: x = w - bw; y = h - bh; break;
    case sdk::AdPosition::BottomLeft: x = 0; y = 0; break;
    case sdk::AdPosition::BottomRight: x = w - bw; y = 0; break;
    case sdk::AdPosition::Center: break;
    }
    return {x, y, bw, bh};
}

std::vector<BannerBox> AdsOverlay::banners(World& world, double w, double h) const
{
    std::vector<BannerBox> out;
    for (const BannerSlotSpec& spec : kBannerSlotTable) {
        if (bannerShowing(world, spec.field) != true) continue;
        std::string_view name = spec.field;
        if (name.starts_with(kSlotPrefix)) name.remove_prefix(kSlotPrefix.size());
        out.push_back({std::string(name), bannerRect(spec.size, spec.position, w, h)});
    }
    return out;
}

std::optional<FullScreenAdView> AdsOverlay::fullScreen(World& world, double w, double h) const
{
    const auto format = currentAd(world);
    if (!format) return std::nullopt;
    FullScreenAdView v{*format, titleOf(*format), 0, {}};
    // The device's clock runs on while the game stands still behind the ad.
    const double since = currentAdOnScreenAt(world).value_or(world.time().deviceTime());
    // An ad up for 2 seconds shows the watch time less 2, and the clamp holds an overdue one at 0.
    // With no recorded start, since is now and the full time shows.
    v.secondsLeft = std::clamp(autoWatchSeconds() - (world.time().deviceTime() - since), 0.0, autoWatchSeconds());
    const double side = std::max(40.0, h * 0.07);
    // The offset of 1.4 sides leaves a margin of 0.4 of a side. At a height of 1000 the side is 70
    // and the margin 28 pixels.
    v.closeButton = {w - side * 1.4, h - side * 1.4, side, side};
    return v;
}

bool AdsOverlay::click(World& world, double w, double h, double x, double y, bool& closed) const
{
    closed = false;
    const auto ad = fullScreen(world, w, h);
    if (!ad) return false;
    if (ad->closeButton.contains(x, y)) closed = closeCurrentAd(world);
    // A click beside the button is taken too, so it cannot reach the game's buttons under the ad.
    return true;
}

}  // namespace bw::screen
