// Plays content/scenarios/autoplay.scenario on a fresh save: the whole game
// (both driving modes), and the city-bus part alone (the scenario up to the
// blocks that follow the city's), each several times in a process of its
// own, and reports the medians of simulated seconds per wall-clock second and
// of each process's peak resident memory.
//   bench_autoplay [RUNS]     (5 by default)
//   bench_autoplay RUNS --script FILE [--content DIR]
// plays that scenario instead, on that content (the comparison script,
// bench/compare.py, plays one fixed scenario on two builds).
#include "app/App.h"
#include "platform/runtime/Log.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Sample {
    double simulated = 0;  // seconds
    double realTime = 0;   // simulated seconds per wall second
    double peakMB = 0;
};

// One play in this process; null when it failed (the reason on stderr).
std::optional<Sample> play(const std::vector<std::string>& args, const fs::path& content)
{
    bw::Log::get().setEcho(false);
    bw::LaunchDefaults defaults = bw::LaunchDefaults::fromEnvironment();
    defaults.contentDir = content;
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    const int code = bw::runBusway(args, defaults, out, err);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (code != 0) {
        std::cerr << out.str() << err.str() << "autoplay failed with exit code " << code << "\n";
        return std::nullopt;
    }
    // The driver's last line: "scenario passed: N steps, F frames".
    std::smatch m;
    const std::string text = out.str();
    if (!std::regex_search(text, m, std::regex(R"(scenario passed: \d+ steps, (\d+) frames)"))) {
        std::cerr << "no frame count in the output\n" << text;
        return std::nullopt;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    Sample s;
    s.simulated = std::stod(m[1]) / 60.0;
    s.realTime = s.simulated / wall;
    s.peakMB = usage.ru_maxrss / 1024.0;
    return s;
}

// The same in a child process, so that its peak memory is its own.
std::optional<Sample> playApart(const std::vector<std::string>& args, const fs::path& content)
{
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const std::optional<Sample> s = play(args, content);
        if (s) {
            const std::string line =
                std::to_string(s->simulated) + " " + std::to_string(s->realTime) + " " + std::to_string(s->peakMB);
            (void)!write(fds[1], line.data(), line.size());
        }
        close(fds[1]);
        _exit(s ? 0 : 1);
    }
    close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    Sample s;
    std::istringstream(text) >> s.simulated >> s.realTime >> s.peakMB;
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The shipped scenario up to the first block after the city's.
std::string cityPart(const fs::path& scenario)
{
    std::ifstream in(scenario);
    std::string line, text;
    while (std::getline(in, line)) {
        if (line == "# The garage." || line == "# The mini-bus mode.") break;
        text += line + "\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    fs::path content = fs::path(BUSWAY_SOURCE_DIR) / "content";
    std::string chosen;
    for (int i = 2; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc || (option != "--script" && option != "--content")) {
            std::cerr << "usage: bench_autoplay [RUNS] [--script FILE] [--content DIR]\n";
            return 2;
        }
        if (option == "--script")
            chosen = argv[i + 1];
        else
            content = argv[i + 1];
    }
    const fs::path scratch = fs::temp_directory_path() / ("bench_autoplay_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const fs::path cityScript = scratch / "city.scenario";
    std::ofstream(cityScript) << cityPart(content / "scenarios" / "autoplay.scenario");

    struct Variant {
        std::string name;
        std::vector<std::string> args;  // a fresh save folder is added to a script's
        std::vector<Sample> samples;
    };
    std::vector<Variant> variants;
    if (chosen.empty()) {
        variants.push_back({"whole game", {"--headless", "--autoplay", "--log-level", "error"}, {}});
        variants.push_back({"city bus only", {"--headless", "--script", cityScript.string(), "--log-level", "error"}, {}});
    } else {
        variants.push_back({fs::path(chosen).filename().string(), {"--headless", "--script", chosen, "--log-level", "error"}, {}});
    }
    // Alternated, so that all see the machine alike.
    for (int i = 0; i < runs; ++i)
        for (Variant& v : variants) {
            std::vector<std::string> args = v.args;
            if (args[1] == "--script") args.insert(args.end(), {"--save-dir", (scratch / ("save" + std::to_string(i))).string()});
            std::optional<Sample> s = playApart(args, content);
            if (!s) {
                fs::remove_all(scratch);
                return 1;
            }
            v.samples.push_back(*s);
        }
    fs::remove_all(scratch);

    std::printf("autoplay, median of %d runs, each in a process of its own:\n", runs);
    for (const Variant& v : variants) {
        std::vector<double> rt, peak;
        for (const Sample& s : v.samples) {
            rt.push_back(s.realTime);
            peak.push_back(s.peakMB);
        }
        std::printf("  %-14s %7.1f simulated s: %6.0fx real time; peak memory %.1f MB\n", v.name.c_str(),
                    v.samples.front().simulated, median(rt), median(peak));
    }
    return 0;
}
