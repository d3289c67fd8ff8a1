// What the window costs: a rendered city-level frame at 1280 x 720
// offscreen (Mesa's llvmpipe here), beside the game frame it draws, and the
// peak memory of a windowed run beside the same run headless.
//   bench_render [RUNS] [--frames-only] [--samples N]     (5 runs by default)
// --samples draws the timed frames multisampled with N samples (the memory
// plays keep the game's own choice, none on a software renderer).
// Each figure is the median of RUNS; memory runs each play in a process of
// their own, alternating windowed and headless.
#include "app/App.h"
#include "app/FrontEnd.h"
#include "render/WindowFrontEnd.h"
#include "render/FrameRenderer.h"
#include "render/WindowSettings.h"
#include "app/GameSession.h"
#include "app/Scenario.h"
#include "platform/models/Model.h"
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
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kContent = fs::path(BUSWAY_SOURCE_DIR) / "content";
const fs::path kScript = fs::path(BUSWAY_SOURCE_DIR) / "bench/render/city-window.scenario";
constexpr int kFramesPerRun = 240;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string readAll(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Plays the scenario's way to the city level (the lines before the drive) and
// returns the session with an offscreen screen of 1280 x 720.
struct CityRun {
    std::vector<double> drawMs, gameMs;
    std::vector<double> gatherMs, shadowMs, sceneMs, interfaceMs;  // the profiled frames' parts
    long long triangles = 0;
    int drawCalls = 0, instances = 0;
    std::vector<double> cpuMs;  // processor time per frame over all threads, drawing and game
};

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool frameCosts(int runs, int samples, CityRun& out, const fs::path& scratch)
{
    bw::AppOptions options;
    options.headless = true;
    options.saveDir = scratch / "frames";
    options.memoryMB = 4096;
    options.contentDir = kContent;
    bw::GameSession session(options);
    bw::FrontEndOptions screen;
    screen.window = {1280, 720, false, true};
    screen.drawEveryFrame = false;
    session.store().setInt(bw::render::WindowSettings::kAntiAliasing, samples);
    session.setFrontEnd(bw::openFrontEnd(session, screen));
    std::string script = readAll(kScript);
    script = script.substr(0, script.find("wait 10"));  // up to the drive, the key held
    std::ostringstream log;
    bw::ScenarioContext context(session, log);
    if (bw::Scenario::parse(script, bw::ScenarioRegistry::withBuiltins()).run(context) != 0) {
        std::cerr << log.str() << "the way to the city level failed\n";
        return false;
    }
    bw::FrontEnd& window = *session.frontEnd();
    for (int i = 0; i < 30; ++i) window.drawAndFinish();  // shaders compiled, buffers sized
    for (int r = 0; r < runs; ++r) {
        std::vector<double> draw, game;
        const double cpu0 = cpuSeconds();
        for (int f = 0; f < kFramesPerRun; ++f) {
            const auto t0 = Clock::now();
            session.step();
            const auto t1 = Clock::now();
            window.drawAndFinish();
            const auto t2 = Clock::now();
            game.push_back(ms(t1 - t0));
            draw.push_back(ms(t2 - t1));
        }
        out.cpuMs.push_back((cpuSeconds() - cpu0) * 1000 / kFramesPerRun);
        out.drawMs.push_back(median(draw));
        out.gameMs.push_back(median(game));
    }
    // Where a drawn frame's time goes: frames of their own, each part waited for.
    bw::render::setFrameProfiling(true);
    std::vector<double> gather, shadow, scene, ui;
    for (int f = 0; f < 60; ++f) {
        session.step();
        window.drawAndFinish();
        const bw::render::FrameProfile& p = bw::render::lastFrameProfile();
        gather.push_back(p.gatherMs);
        shadow.push_back(p.shadowMs);
        scene.push_back(p.sceneMs);
        ui.push_back(p.interfaceMs);
        out.triangles = p.triangles;
        out.drawCalls = p.drawCalls;
        out.instances = p.instances;
    }
    bw::render::setFrameProfiling(false);
    out.gatherMs.push_back(median(gather));
    out.shadowMs.push_back(median(shadow));
    out.sceneMs.push_back(median(scene));
    out.interfaceMs.push_back(median(ui));
    return true;
}

// The benchmark's scenario in a child process: its peak memory in MB, or -1.
double peakMB(bool windowed, const fs::path& save)
{
    const pid_t child = fork();
    if (child == 0) {
        bw::Log::get().setEcho(false);
        std::vector<std::string> args = {"--script", kScript.string(), "--save-dir", save.string(), "--log-level", "error"};
        if (!windowed) args.insert(args.begin(), "--headless");
        std::ostringstream out, err;
        const int code = bw::runBusway(args, bw::LaunchDefaults{save, 4096, kContent}, out, err);
        if (code != 0) std::cerr << out.str() << err.str();
        _exit(code);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss / 1024.0;
}

// Reading every model of the content from its file, as the first frames
// that draw them do: milliseconds, and the models' triangles.
double modelsLoadMs(long long& triangles)
{
    const auto t0 = Clock::now();
    bw::models::ModelLibrary library(kContent);
    triangles = 0;
    for (const auto& entry : fs::directory_iterator(kContent / "models"))
        if (entry.path().extension() == ".glb")
            triangles += static_cast<long long>(library.get("models/" + entry.path().filename().string())->triangleCount());
    return ms(Clock::now() - t0);
}

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    // The window is linked in: the windowed runs draw through it, not the module.
    bw::setFrontEndFactory(&bw::makeWindowFrontEnd);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bool memory = true;
    int samples = -1;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames-only") memory = false;
        else if (arg == "--samples" && i + 1 < argc) samples = std::atoi(argv[++i]);
    }
    const fs::path scratch = fs::temp_directory_path() / ("bench_render_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    bw::Log::get().setEcho(false);

    std::vector<double> windowed, headless;
    for (int r = 0; memory && r < runs; ++r) {
        windowed.push_back(peakMB(true, scratch / ("w" + std::to_string(r))));
        headless.push_back(peakMB(false, scratch / ("h" + std::to_string(r))));
        if (windowed.back() < 0 || headless.back() < 0) {
            std::cerr << "a play for the memory figures failed\n";
            fs::remove_all(scratch);
            return 1;
        }
    }
    // After the children: a process that has drawn with Mesa does not fork cleanly.
    CityRun frames;
    if (!frameCosts(runs, samples, frames, scratch)) {
        fs::remove_all(scratch);
        return 1;
    }
    fs::remove_all(scratch);

    std::vector<double> loads;
    long long modelTriangles = 0;
    if (fs::exists(kContent / "models"))
        for (int r = 0; r < std::max(runs, 3); ++r) loads.push_back(modelsLoadMs(modelTriangles));

    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("city level 1 while driving, 1280 x 720 offscreen (llvmpipe, %s threads, %s), median of %d runs of %d frames:\n",
                threads != nullptr ? threads : "default",
                samples > 1 ? (std::to_string(samples) + "-sample multisampling").c_str() : "not multisampled", runs, kFramesPerRun);
    std::printf("  drawn frame (until the GL finished)  %6.3f ms\n", median(frames.drawMs));
    std::printf("  game frame (headless step)           %6.3f ms\n", median(frames.gameMs));
    std::printf("  processor time per frame, all threads %5.2f ms (the work, whatever else runs on the machine)\n",
                median(frames.cpuMs));
    std::printf("  the drawn frame's parts (60 frames, each part waited for):\n");
    std::printf("    3D view: shaded pass                 %6.3f ms\n", median(frames.sceneMs));
    std::printf("    3D view: shadow pass                 %6.3f ms\n", median(frames.shadowMs));
    std::printf("    interface and ads (ImGui)           %6.3f ms\n", median(frames.interfaceMs));
    std::printf("    gathering the view (processor)       %6.3f ms\n", median(frames.gatherMs));
    std::printf("  %lld triangles in %d draw calls (shadow pass included), %d mesh instances\n", frames.triangles,
                frames.drawCalls, frames.instances);
    if (!loads.empty())
        std::printf("every model read from its file (%lld triangles), median of %zu: %.2f ms\n", modelTriangles, loads.size(),
                    median(loads));
    if (!memory) return 0;
    std::printf("peak memory of the same play, median of %d processes each:\n", runs);
    std::printf("  windowed (every frame drawn)         %6.1f MB\n", median(windowed));
    std::printf("  headless                             %6.1f MB\n", median(headless));
    return 0;
}
