#pragma once
// A simulated analytics and crash-reporting SDK. The dependency check
// answers on the worker thread (Available, or Missing when the settings
// say analytics is unavailable). Events logged after the default app is
// obtained are appended as JSON lines to saveDir/analytics.jsonl:
//   {"event":"Game_Started","params":{},"time":0.517}
// (time: the engine's real-time clock). With crash reporting on, an
// uncaught exception writes saveDir/crash-report-N.json (N = 1, 2, ...
// the first free number) before the process ends:
//   {"fatal":true,"exception":"std::runtime_error","message":"..."}
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/SimWorker.h"
#include "platform/sdk/SimulationSettings.h"

#include <exception>
#include <filesystem>
#include <mutex>

namespace bw {
class World;
}

namespace bw::sdk {

class SimAnalyticsSdk final : public AnalyticsSdk {
public:
    SimAnalyticsSdk(World& world, const SimulationSettings& settings, std::filesystem::path saveDir);
    // Takes back the crash handler if this SDK installed it.
    ~SimAnalyticsSdk() override;

    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    const AnalyticsApp& defaultApp() override;
    void logEvent(std::string_view name) override;
    void setReportUncaughtExceptionsAsFatal(bool report) override;

    static std::filesystem::path eventsFile(const std::filesystem::path& saveDir);
    // Writes the report of a fatal exception into saveDir; returns its file.
    // The crash handler calls it; the app may call it for an exception it
    // caught at the top.
    static std::filesystem::path writeCrashReport(const std::filesystem::path& saveDir, std::exception_ptr error);
    bool reportingCrashes() const;
    SimWorker& worker() { return worker_; }

private:
    World& world_;
    const SimulationSettings settings_;
    const std::filesystem::path saveDir_;
    AnalyticsApp app_{"default"};
    bool appReady_ = false;       // main thread only
    bool reporting_ = false;      // main thread only

    std::mutex fileMutex_;
    bool refusalLogged_ = false;  // the events file was refused; logged once until a write succeeds (under fileMutex_)
    SimWorker worker_;
};

}  // namespace bw::sdk
