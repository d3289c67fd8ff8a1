#pragma once
// Start-up of the analytics SDK: the dependency check, then the default
// app and the "Game_Started" event (AnalyticsStartup), or crash reporting
// of uncaught exceptions (CrashReporterStartup).
#include "platform/runtime/Script.h"
#include "platform/sdk/AnalyticsSdk.h"

namespace bw {

class AnalyticsStartup : public Script {
public:
    void onStart() override;

private:
    void onDependencies(sdk::DependencyStatus status);
};

class CrashReporterStartup : public Script {
public:
    void onStart() override;

private:
    void onDependencies(sdk::DependencyStatus status);
};

}  // namespace bw
