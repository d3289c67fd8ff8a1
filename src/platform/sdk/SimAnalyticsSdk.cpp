// The simulated analytics: the dependency check, logged events and crash
// reports.
#include "platform/sdk/SimAnalyticsSdk.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/World.h"

#include <cxxabi.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <typeinfo>

namespace bw::sdk {

namespace {
// The crash handler's state: the one process-wide terminate handler.
std::mutex gCrashMutex;
// Guarded by gCrashMutex. An empty path means no crash report is wanted.
std::filesystem::path gCrashDir;
// The instance that installed onTerminate last, so that switching off another instance leaves the
// handler alone.
const SimAnalyticsSdk* gCrashOwner = nullptr;
std::terminate_handler gPreviousHandler = nullptr;

// Runs on whichever thread terminated. It must not return, so it ends in abort once the report is
// written.
[[noreturn]] void onTerminate()
{
    std::filesystem::path dir;
    {
        // The path is copied so the lock is released before any file work starts.
        std::lock_guard lock(gCrashMutex);
        dir = gCrashDir;
    }
    // current_exception is null when terminate was called with no exception in flight;
    // writeCrashReport handles that case too.
    if (!dir.empty()) SimAnalyticsSdk::writeCrashReport(dir, std::current_exception());
    std::abort();
}
}  // namespace

std::string_view dependencyStatusName(DependencyStatus status)
{
    switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::Missing: return "Missing";
    case DependencyStatus::Outdated: return "Outdated";
    case DependencyStatus::Disabled: return "Disabled";
    case DependencyStatus::Failed: return "Failed";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

SimAnalyticsSdk::SimAnalyticsSdk(World& world, const SimulationSettings& settings, std::filesystem::path saveDir)
    : world_(world), settings_(settings), saveDir_(std::move(saveDir))
{
}

SimAnalyticsSdk::~SimAnalyticsSdk()
{
    setReportUncaughtExceptionsAsFatal(false);
}

std::filesystem::path SimAnalyticsSdk::eventsFile(const std::filesystem::path& saveDir)
{
    return saveDir / "analytics.jsonl";
}

void SimAnalyticsSdk::checkAndFixDependencies(std::function<void(DependencyStatus)> done)
{
    const DependencyStatus status = settings_.analyticsAvailable ? DependencyStatus::Available : DependencyStatus::Missing;
    // The job captures the status by value, so the answer is settled at the time of the call. With
    // a latency of 0.5 and a device time of 2.0, done runs in the first advanceTo that reaches
    // 2.5.
    worker_.at(world_.time().deviceTime() + settings_.analyticsLatency,
               [status, done = std::move(done)] { done(status); });
}

const AnalyticsApp& SimAnalyticsSdk::defaultApp()
{
    appReady_ = true;
    return app_;
}

void SimAnalyticsSdk::logEvent(std::string_view name)
{
    if (!appReady_) return;  // the SDK drops events until its app exists
    nlohmann::json line{{"event", std::string(name)},
                        {"params", nlohmann::json::object()},
                        {"time", world_.time().deviceTime()}};
    // Held across the append and the flag, so lines from concurrent calls cannot mix.
    std::lock_guard lock(fileMutex_);
    std::error_code ec;
    std::filesystem::create_directories(saveDir_, ec);
    try {
        appendToRegularFile(eventsFile(saveDir_), line.dump() + '\n');
        // Re-arms the message: refused, refused, written, refused logs two errors, not three.
        refusalLogged_ = false;
    } catch (const FileWriteError& e) {
        // Once until a write succeeds again: events come often.
        if (!refusalLogged_) log().errorf("Analytics: cannot record events: {}", e.what());
        refusalLogged_ = true;
    }
}

void SimAnalyticsSdk::setReportUncaughtExceptionsAsFatal(bool report)
{
    std::lock_guard lock(gCrashMutex);
    // Acts on a change only. A repeated true would otherwise save onTerminate as its own previous
    // handler.
    if (report && !reporting_) {
        gCrashDir = saveDir_;
        gCrashOwner = this;
        gPreviousHandler = std::set_terminate(onTerminate);
    } else if (!report && reporting_ && gCrashOwner == this) {
        std::set_terminate(gPreviousHandler);
        gCrashDir.clear();
        gCrashOwner = nullptr;
    }
    // Follows the request even when another instance owns the handler, which then stays installed.
    reporting_ = report;
}

bool SimAnalyticsSdk::reportingCrashes() const
{
    return reporting_;
}

// Static, because the terminate handler has only a directory and an exception pointer to work
// with. A null error still yields a report, with "none" as its exception.
std::filesystem::path SimAnalyticsSdk::writeCrashReport(const std::filesystem::path& saveDir, std::exception_ptr error)
{
    nlohmann::json report{{"fatal", true}};
    if (error) {
        // A standard exception is named by its dynamic type; for anything
        // else, inside the handler the rethrown exception is the current one,
        // so its type can be read (the web build's runtime cannot tell it).
        auto typeName = [](const std::type_info* type) {
            if (type == nullptr) return std::string("unknown");
            int status = 0;
            // The demangled name is allocated with malloc, hence the free below once it is copied.
            // A failed call falls back to the mangled name.
            char* d = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            std::string name = status == 0 && d != nullptr ? d : type->name();
            std::free(d);
            return name;
        };
        try {
            // An exception_ptr cannot be inspected directly; rethrowing it lets the catch clauses
            // sort it.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            // typeid on a reference to a polymorphic class gives the thrown type, so a
            // runtime_error is not reported as plain std::exception.
            report["exception"] = typeName(&typeid(e));
            report["message"] = e.what();
        } catch (...) {
#ifdef __EMSCRIPTEN__
            report["exception"] = typeName(nullptr);
#else
            report["exception"] = typeName(abi::__cxa_current_exception_type());
#endif
            report["message"] = "";
        }
    } else {
        report["exception"] = "none";
        report["message"] = "terminated without an exception";
    }
    std::error_code ec;
    std::filesystem::create_directories(saveDir, ec);
    std::filesystem::path file;
    for (int n = 1;; ++n) {
        file = saveDir / ("crash-report-" + std::to_string(n) + ".json");
        // With reports 1 and 3 present, 2 is taken. An error from exists also counts as free, so
        // the loop ends on an unreadable directory.
        if (!std::filesystem::exists(file, ec)) break;
    }
    std::ofstream out(file);
    out << report.dump() << '\n';
    return file;
}

}  // namespace bw::sdk
