#pragma once
namespace bw {
// Registers AdsManager, ConsentManager, AnalyticsStartup and
// CrashReporterStartup under those names for scene files.
void registerAdsTypes();
}  // namespace bw
