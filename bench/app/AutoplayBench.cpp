// Plays content/scenarios/autoplay.scenario once, in this process, on a fresh
// save, and reports how many simulated seconds ran per wall-clock second and
// the process's peak resident memory.
#include "app/App.h"
#include "platform/runtime/Log.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>

int main()
{
    namespace fs = std::filesystem;
    bw::Log::get().setEcho(false);
    const fs::path content = fs::path(BUSWAY_SOURCE_DIR) / "content";
    bw::LaunchDefaults defaults = bw::LaunchDefaults::fromEnvironment();
    defaults.contentDir = content;

    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    const int code = bw::runBusway({"--headless", "--autoplay", "--log-level", "error"}, defaults, out, err);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (code != 0) {
        std::cerr << out.str() << err.str() << "autoplay failed with exit code " << code << "\n";
        return 1;
    }
    // The driver's last line: "scenario passed: N steps, F frames".
    std::smatch m;
    const std::string text = out.str();
    if (!std::regex_search(text, m, std::regex(R"(scenario passed: \d+ steps, (\d+) frames)"))) {
        std::cerr << "no frame count in the output\n" << text;
        return 1;
    }
    const double simulated = std::stod(m[1]) / 60.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("autoplay: %.1f simulated s in %.3f wall s: %.0fx real time; peak memory %.1f MB\n", simulated, wall,
                simulated / wall, usage.ru_maxrss / 1024.0);
    return 0;
}
