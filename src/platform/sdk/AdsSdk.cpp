// The ad formats' names, and reading a format back from its name.
#include "platform/sdk/AdsSdk.h"

namespace bw::sdk {

// Gives each ad format a fixed text name and finds the format again by comparing against those
// same names, so the two directions cannot drift apart.
std::string_view adFormatName(AdFormat format)
{
    switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::RewardedInterstitial: return "rewarded_interstitial";
    case AdFormat::AppOpen: return "app_open";
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return "unknown";
}

std::optional<AdFormat> parseAdFormat(std::string_view name)
{
    // Relies on the enum values running from 0 to kAdFormatCount - 1 without gaps.
    for (int i = 0; i < kAdFormatCount; ++i)
        if (adFormatName(static_cast<AdFormat>(i)) == name) return static_cast<AdFormat>(i);
    if (name == "rewarded-interstitial") return AdFormat::RewardedInterstitial;
    if (name == "app-open") return AdFormat::AppOpen;
    return std::nullopt;
}

}  // namespace bw::sdk
