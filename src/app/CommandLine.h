#pragma once
// The busway program's command line.
#include "platform/services/WallClock.h"
#include "platform/runtime/Log.h"
#include "platform/sdk/SimulationSettings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// Exit codes: 0 the run ended normally or the scenario passed; 1 the
// scenario failed (or the game could not go on); 2 a bad command line, an
// unusable save directory, script file or content folder.
// In sanitizer builds an address report exits with 86, an undefined-behaviour one with 87.
enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// The network the device reports, as the command line and scenarios name it.
enum class NetworkSetting { None, Mobile, Wifi };
std::optional<NetworkSetting> parseNetworkSetting(std::string_view name);  // none | mobile | wifi
const char* networkSettingName(NetworkSetting network);

struct AppOptions {
    bool headless = false;
    // Links open in the desktop's browser; only a windowed run on a display
    // sets it (App), so tests and headless runs record links instead.
    bool openLinks = false;
    std::filesystem::path saveDir;
    int memoryMB = 0;
    NetworkSetting network = NetworkSetting::Wifi;
    std::optional<WallClock::TimePoint> clockStart;  // null: the machine's clock at launch
    std::optional<std::filesystem::path> script;
    // --autoplay: the script is the content's scenarios/autoplay.scenario.
    bool autoplay = false;
    // Play on an empty save folder made for this run and removed after it
    // (--autoplay without --save-dir).
    bool freshSave = false;
    LogLevel logLevel = LogLevel::Info;
    std::filesystem::path contentDir;
    // How the simulated ad, consent and analytics services behave (--ads, --consent).
    sdk::SimulationSettings sdk;
    // Cap on the frames of a run without a script (each frame 1/60 s).
    long long frames = kDefaultFrames;
    bool framesGiven = false;  // --frames was given: a windowed play ends after them too

    // The window (--window WxH, --fullscreen); with no display it is drawn offscreen.
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    // Given on the command line: they hold over the player's saved window settings.
    bool windowGiven = false;
    // --record: the play's input written as a scenario; --screenshot: a PNG of the last frame.
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> screenshot;
    // --audio-out: a headless run's mix, what a player would have heard, as a WAV file.
    std::optional<std::filesystem::path> audioOut;

    static constexpr long long kDefaultFrames = 60 * 60;  // one minute of play
    static constexpr long long kMaxFrames = 60LL * 60 * 60 * 24;  // a day of play
};

// The sizes a window or a scenario's screen may have, in pixels.
inline constexpr int kMinScreenWidth = 160, kMinScreenHeight = 120, kMaxScreenWidth = 7680, kMaxScreenHeight = 4320;
inline constexpr const char* kScreenSizes = "160x120 to 7680x4320";
constexpr bool screenSizeUsable(long long width, long long height)
{
    return width >= kMinScreenWidth && height >= kMinScreenHeight && width <= kMaxScreenWidth &&
           height <= kMaxScreenHeight;
}

// Defaults that depend on the machine and the environment.
struct LaunchDefaults {
    std::filesystem::path saveDir;     // $XDG_DATA_HOME/busway, else ~/.local/share/busway; empty when neither is known
    int memoryMB = 0;                  // this machine's memory
    std::filesystem::path contentDir;  // found beside the executable; empty when none was
    std::vector<std::filesystem::path> contentSearched{};  // where it was looked for
    // A display to open a window on (DISPLAY or WAYLAND_DISPLAY is set).
    bool display = true;

    static LaunchDefaults fromEnvironment();
};

// The save folder from $XDG_DATA_HOME, $HOME and the account's home folder
// (null when unset): $XDG_DATA_HOME/busway when it is an absolute path (a
// relative one is ignored, as the XDG rules say), else HOME's
// .local/share/busway, HOME from the environment when absolute, else the
// account's. Empty when no absolute place is known.
std::filesystem::path defaultSaveDir(const char* xdgDataHome, const char* home, const char* accountHome);

struct CommandLine {
    // Set when the program should run; otherwise exit with exitCode after
    // printing message (the help on stdout for 0, one error line on stderr for 2).
    std::optional<AppOptions> options;
    int exitCode = 0;
    std::string message;
};

// The version busway --version prints: the build's project version.
const char* buswayVersion();

// args: the arguments after the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args, const LaunchDefaults& defaults);

}  // namespace bw
