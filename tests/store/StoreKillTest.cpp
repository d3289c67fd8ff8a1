// A child process writes and flushes preferences and is SIGKILLed at random
// moments; every write it reported as flushed must be in the file afterwards.
#include "platform/store/PreferenceStore.h"

#include "StoreTestSupport.h"
#include "platform/runtime/Log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <thread>

extern char** environ;

namespace bw {
namespace {

namespace fs = std::filesystem;

struct ChildRun {
    std::vector<int> reported;  // values whose flush had returned
    bool killed = false;
    std::string problem;
};

// Starts the child, waits for `reportsBeforeKill` flushed values, waits a
// further `extraDelay` so the kill lands anywhere in the write/flush cycle,
// kills it and collects every value it reported.
ChildRun runAndKill(const fs::path& saveDir, int firstValue, int reportsBeforeKill,
                    std::chrono::microseconds extraDelay)
{
    ChildRun run;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        run.problem = "pipe failed";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const std::string dirArg = saveDir.string(), firstArg = std::to_string(firstValue);
    char* argv[] = {const_cast<char*>(STORE_KILL_CHILD), const_cast<char*>(dirArg.c_str()),
                    const_cast<char*>(firstArg.c_str()), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, STORE_KILL_CHILD, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        run.problem = "cannot start " STORE_KILL_CHILD;
        return run;
    }

    std::string pending;
    auto readSome = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char buf[256];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) return false;
        pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
            run.reported.push_back(std::stoi(pending.substr(0, nl)));
        return true;
    };
    while (static_cast<int>(run.reported.size()) < reportsBeforeKill)
        if (!readSome(20'000)) {
            run.problem = "child stopped reporting";
            break;
        }
    if (extraDelay.count() > 0) std::this_thread::sleep_for(extraDelay);
    ::kill(pid, SIGKILL);
    while (readSome(20'000)) {
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!run.killed && run.problem.empty()) run.problem = "child exited by itself, status " + std::to_string(status);
    return run;
}

TEST(StoreKill, FlushedWritesSurviveSigkill)
{
    log().setEcho(false);
    const char* seedText = std::getenv("BUSWAY_KILL_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20240611u;
    SCOPED_TRACE("seed " + std::to_string(seed) + " (set BUSWAY_KILL_SEED to replay another)");
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> reportsDist(0, 6);
    std::uniform_int_distribution<int> delayDist(0, 3000);

    test::TempDir dir;
    const fs::path saveDir = dir / "save";
    std::vector<int> flushed;
    int next = 1;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Some rounds kill the child while it is still creating or opening the file.
        const int reports = reportsDist(rng);
        const auto delay = std::chrono::microseconds(delayDist(rng));
        ChildRun run = runAndKill(saveDir, next, reports, delay);
        ASSERT_TRUE(run.problem.empty()) << run.problem;
        flushed.insert(flushed.end(), run.reported.begin(), run.reported.end());
        if (!run.reported.empty()) next = run.reported.back() + 1;

        if (fs::exists(saveDir / "prefs.sqlite3")) {
            test::RawDb raw(saveDir / "prefs.sqlite3");
            ASSERT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");
        }
        auto store = PreferenceStore::open(saveDir);
        for (int v : flushed) {
            ASSERT_EQ(store->getInt(prefKey("v", v), -1), v);
            ASSERT_EQ(store->getString(prefKey("s", v)), "text-" + std::to_string(v));
        }
        if (!flushed.empty()) {
            ASSERT_GE(store->getInt("counter"), flushed.back());
        }
        for (const auto& e : fs::directory_iterator(saveDir))
            ASSERT_FALSE(e.path().filename().string().starts_with("prefs.sqlite3.corrupt")) << e.path();
    }
    EXPECT_GT(flushed.size(), 60u);
}

}  // namespace
}  // namespace bw
