#pragma once
// Registers the ads module's script classes for scene files.
namespace bw {
// Registers AdsManager, ConsentManager, AnalyticsStartup and
// CrashReporterStartup under those names for scene files.
void registerAdsTypes();
}  // namespace bw
