#pragma once
// Runs a helper program as a child process and SIGKILLs it at a chosen
// moment: after it has printed some lines on stdout, plus a delay, so the
// kill lands anywhere in what it does next. Every line it printed is kept.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bw::test {

struct KilledChild {
    std::vector<std::string> lines;  // everything it printed, including after the kill was decided
    bool killed = false;
    std::string problem;
};

// Lines printed by the child count towards linesBeforeKill only when
// `counts` says so (a child may print lines of several kinds). With
// linesBeforeKill < 0 the child is expected to SIGKILL itself.
template <typename Counts>
KilledChild runAndKill(const std::vector<std::string>& args, int linesBeforeKill, std::chrono::microseconds extraDelay,
                       Counts counts)
{
    KilledChild run;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        run.problem = "pipe failed";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        run.problem = "cannot start " + args[0];
        return run;
    }

    std::string pending;
    int counted = 0;
    auto readSome = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char buf[256];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) return false;
        pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
            run.lines.push_back(pending.substr(0, nl));
            if (counts(run.lines.back())) ++counted;
        }
        return true;
    };
    if (linesBeforeKill >= 0) {
        while (counted < linesBeforeKill)
            if (!readSome(20'000)) {
                run.problem = "child stopped reporting";
                break;
            }
        if (extraDelay.count() > 0) std::this_thread::sleep_for(extraDelay);
        ::kill(pid, SIGKILL);
    }
    while (readSome(20'000)) {
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!run.killed && run.problem.empty()) run.problem = "child exited by itself, status " + std::to_string(status);
    return run;
}

// Runs the child until it dies by itself of SIGKILL (see KillAtWrite.h).
inline KilledChild runToDeath(const std::vector<std::string>& args)
{
    return runAndKill(args, -1, std::chrono::microseconds(0), [](const std::string&) { return false; });
}

}  // namespace bw::test
