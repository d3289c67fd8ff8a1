#pragma once
// The analytics and crash-reporting SDK. Called from the main thread; the
// dependency check answers on a worker thread (see AdsSdk.h).
#include <functional>
#include <string>
#include <string_view>

namespace bw::sdk {

// The outcome of the dependency check; only Available lets the SDK run.
enum class DependencyStatus { Available, Missing, Outdated, Disabled, Failed };
std::string_view dependencyStatusName(DependencyStatus status);

struct AnalyticsApp {
    std::string name;
};

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    // Obtaining the default app initialises it.
    virtual const AnalyticsApp& defaultApp() = 0;
    virtual void logEvent(std::string_view name) = 0;
    // With true, an uncaught exception is reported as a fatal crash.
    virtual void setReportUncaughtExceptionsAsFatal(bool report) = 0;
};

}  // namespace bw::sdk
