// The analytics and crash-reporter start-up scripts.
#include "ads/AnalyticsStartup.h"

#include "platform/sdk/MainThread.h"
#include "platform/sdk/SdkHub.h"

namespace bw {

namespace {
// Logs the error and answers false when the SDK cannot run.
bool dependenciesAvailable(sdk::DependencyStatus status)
{
    // Available is the one status that lets start-up go on; any other is logged by name and makes
    // the caller return early.
    if (status == sdk::DependencyStatus::Available) return true;
    Log::get().errorf("Could not resolve the analytics dependencies: {}", sdk::dependencyStatusName(status));
    return false;
}
}  // namespace

void AnalyticsStartup::onStart()
{
    // The answer may arrive later and off the main thread, so it is handed over before it touches
    // the script.
    sdk::SdkHub::analytics(world()).checkAndFixDependencies(onMainThread<sdk::DependencyStatus>(
        *this, [](AnalyticsStartup& a, sdk::DependencyStatus s) { a.onDependencies(s); }));
}

void AnalyticsStartup::onDependencies(sdk::DependencyStatus status)
{
    // After a failed check neither the default app nor the event is reached, and nothing here
    // tries again.
    if (!dependenciesAvailable(status)) return;
    sdk::AnalyticsSdk& analytics = sdk::SdkHub::analytics(world());
    analytics.defaultApp();
    Log::get().info("Dependicies Found");
    analytics.logEvent("Game_Started");
}

void CrashReporterStartup::onStart()
{
    // This script runs its own dependency check and does not wait for AnalyticsStartup, so either
    // can be in a scene without the other.
    sdk::SdkHub::analytics(world()).checkAndFixDependencies(onMainThread<sdk::DependencyStatus>(
        *this, [](CrashReporterStartup& c, sdk::DependencyStatus s) { c.onDependencies(s); }));
}

void CrashReporterStartup::onDependencies(sdk::DependencyStatus status)
{
    if (!dependenciesAvailable(status)) return;
    sdk::AnalyticsSdk& analytics = sdk::SdkHub::analytics(world());
    analytics.defaultApp();
    // Set only after the check has passed and the default app was requested; on failure the SDK's
    // setting stays as it was.
    analytics.setReportUncaughtExceptionsAsFatal(true);
}

}  // namespace bw
