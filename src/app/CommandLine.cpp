// Parsing the program's options into RunOptions, each bad value refused with a
// message naming it.
#include "app/CommandLine.h"

#include "app/ContentFolder.h"
#include "app/ScenarioSyntax.h"
#include "platform/services/Device.h"
#include "screen/Display.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#ifndef BUSWAY_VERSION
// Used when the build does not define the version.
#define BUSWAY_VERSION "unknown"
#endif

namespace bw {

namespace {

// Starts the error lines and names the program in the help and the version text.
constexpr const char* kProgram = "busway";

// Gives every option error the same shape: option "--ads" with problem "the value is bad" becomes
// "busway: --ads: the value is bad".
std::string errorLine(std::string_view option, std::string_view problem)
{
    return fmt::format("{}: {}: {}", kProgram, option, problem);
}

// A whole number in [low, high]; the error names the option and the value.
std::optional<long long> boundedInteger(const std::string& text, long long low, long long high, std::string_view option,
                                        std::string_view what, std::string& error)
{
    // Text that is no number and a number outside the range get different messages. On either,
    // error is filled and the result is empty; on success error is left alone.
    const auto v = parseInteger(text);
    if (!v) {
        error = errorLine(option, fmt::format("'{}' is not a whole number {}", text, what));
        return std::nullopt;
    }
    // Both ends are allowed: --frames accepts 1 and 5184000 (60 * 60 * 60 * 24) and refuses 0 and
    // 5184001.
    if (*v < low || *v > high) {
        error = errorLine(option, fmt::format("'{}' is out of range ({} to {})", text, low, high));
        return std::nullopt;
    }
    return v;
}

// No --content and none found beside the program: say where it looked.
std::string noContentLine(const std::vector<std::filesystem::path>& searched)
{
    std::vector<std::string> places;
    for (const auto& place : searched) places.push_back(fmt::format("'{}'", place.string()));
    // The list is empty when findContentFolder was given an empty executable path, since it then
    // returns before looking anywhere.
    if (places.empty()) places.push_back("no place (the program's own path is unknown)");
    return fmt::format("{}: no content folder found: looked for build.json in {}; give one with --content DIR", kProgram,
                       fmt::join(places, ", "));
}

}  // namespace

// The match is exact and case-sensitive, so "WiFi" gives an empty result, which the caller must
// turn into an error.
std::optional<NetworkSetting> parseNetworkSetting(std::string_view name)
{
    if (name == "none") return NetworkSetting::None;
    if (name == "mobile") return NetworkSetting::Mobile;
    if (name == "wifi") return NetworkSetting::Wifi;
    return std::nullopt;
}

// The inverse of parseNetworkSetting: each name returned here parses back to the same setting.
const char* networkSettingName(NetworkSetting network)
{
    switch (network) {
    case NetworkSetting::None: return "none";
    case NetworkSetting::Mobile: return "mobile";
    case NetworkSetting::Wifi: return "wifi";
    }
    // Reached only by a value outside the enumerators; it gives the name of the default setting.
    return "wifi";
}

std::filesystem::path defaultSaveDir(const char* xdgDataHome, const char* home, const char* accountHome)
{
    const auto absolute = [](const char* dir) { return dir != nullptr && std::filesystem::path(dir).is_absolute(); };
    if (absolute(xdgDataHome)) return std::filesystem::path(xdgDataHome) / "busway";
    for (const char* dir : {home, accountHome})
        if (absolute(dir)) return std::filesystem::path(dir) / ".local/share/busway";
    return {};
}

namespace {

// The home folder in this account's entry of the user database; empty when
// there is none.
std::string accountHome()
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

}  // namespace

LaunchDefaults LaunchDefaults::fromEnvironment()
{
    LaunchDefaults d;
    // The user database is only asked when HOME is unusable.
    const char* home = std::getenv("HOME");
    const bool homeUsable = home != nullptr && std::filesystem::path(home).is_absolute();
    const std::string account = homeUsable ? std::string{} : accountHome();
    d.saveDir = defaultSaveDir(std::getenv("XDG_DATA_HOME"), home, account.empty() ? nullptr : account.c_str());
    d.memoryMB = Device::systemMemoryMB();
    ContentLookup content = findContentFolder(currentExecutable());
    d.contentDir = content.found.value_or(std::filesystem::path{});
    d.contentSearched = std::move(content.searched);
    d.display = screen::displayAvailable();
    return d;
}

const char* buswayVersion() { return BUSWAY_VERSION; }

CommandLine parseCommandLine(const std::vector<std::string>& args, const LaunchDefaults& defaults)
{
    CLI::App app{"Busway, the bus-driving game: a window to play in, or headless scenarios.", kProgram};
    app.allow_extras();  // unknown words are reported below, in one line
    app.set_version_flag("--version", fmt::format("{} {}", kProgram, buswayVersion()), "Print the version and exit");

    AppOptions o;
    std::string saveDir, memory, network, clock, script, logLevel, content, frames, ads, consent, window, record,
        screenshot, audioOut;
    app.add_flag("--headless", o.headless, "Run without a window");
    app.add_option("--window", window, "Size of the window in pixels, WxH")->default_str("1280x720")->type_name("WxH");
    app.add_flag("--fullscreen", o.fullscreen, "Open the window full screen (F11 toggles)");
    app.add_option("--record", record, "Write the play's mouse, keys and focus changes as a scenario to FILE")
        ->type_name("FILE");
    app.add_option("--screenshot", screenshot, "Write a PNG of the last frame (after --frames or the scenario)")
        ->type_name("FILE");
    app.add_option("--audio-out", audioOut, "Write what a player would hear during a headless run to FILE (WAV)")
        ->type_name("FILE");
    app.add_option("--save-dir", saveDir, "Where the saved preferences live")
        ->default_str(defaults.saveDir.string())
        ->type_name("DIR");
    app.add_option("--memory-mb", memory, "Memory the device reports, in MB")
        ->default_str(std::to_string(defaults.memoryMB))
        ->type_name("N");
    app.add_option("--network", network, "Network the device reports: none, mobile or wifi")
        ->default_str("wifi")
        ->type_name("NET");
    app.add_option("--ads", ads, "How the simulated ad network answers: fill, nofill or offline")
        ->default_str("fill")
        ->type_name("FILL");
    app.add_option("--consent", consent, "What the simulated player answers on the consent form: granted, denied or error")
        ->default_str("granted")
        ->type_name("ANSWER");
    app.add_option("--clock", clock, "Local wall clock at start, \"YYYY-MM-DD HH:MM:SS\" (default: now)")
        ->type_name("TIME");
    app.add_option("--script", script, "Run this scenario, then exit (0 passed, 1 failed)")->type_name("FILE");
    app.add_flag("--autoplay", o.autoplay,
                 "Play the content's scenarios/autoplay.scenario, on a fresh save unless --save-dir is given");
    app.add_option("--log-level", logLevel, "Lowest log level kept: info or error")
        ->default_str("info")
        ->type_name("LEVEL");
    app.add_option("--content", content, "Folder of scenes and the build's scene list")
        ->default_str(defaults.contentDir.string())
        ->type_name("DIR");
    app.add_option("--frames", frames,
                   fmt::format("Most frames of a run without a script, at 1/60 s each (headless: {} unless given; "
                               "a window plays until it is closed)",
                               AppOptions::kDefaultFrames))
        ->type_name("N");

    // A repeated option takes its last value, as most programs do.
    for (CLI::Option* option : app.get_options())
        if (option->get_expected_min() > 0) option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return {std::nullopt, kExitOk, app.help()};
    } catch (const CLI::CallForVersion& e) {
        return {std::nullopt, kExitOk, e.what()};
    } catch (const CLI::ParseError& e) {
        return {std::nullopt, kExitUsage, fmt::format("{}: {}", kProgram, e.what())};
    }
    // CLI11 lets an option take the next option's name as its value: "--network --frames 1".
    for (const CLI::Option* option : app.get_options()) {
        if (option->count() == 0 || option->get_expected_min() == 0) continue;
        const std::string value = option->as<std::string>();
        if (value.starts_with("--") && app.get_option_no_throw(value) != nullptr)
            return {std::nullopt, kExitUsage, errorLine(option->get_name(), fmt::format("needs a value before {}", value))};
    }
    for (const std::string& extra : app.remaining()) {
        if (!extra.empty() && extra.front() == '-')
            return {std::nullopt, kExitUsage, fmt::format("{}: unknown option '{}'", kProgram, extra)};
        return {std::nullopt, kExitUsage, fmt::format("{}: unexpected argument '{}'", kProgram, extra)};
    }

    std::string error;
    const auto given = [&](const char* name) { return app.count(name) > 0; };
    o.saveDir = given("--save-dir") ? std::filesystem::path(saveDir) : defaults.saveDir;
    if (given("--save-dir") && o.saveDir.empty())
        return {std::nullopt, kExitUsage, errorLine("--save-dir", "the directory name is empty")};

    o.memoryMB = defaults.memoryMB;
    if (given("--memory-mb")) {
        const auto mb = boundedInteger(memory, 1, std::numeric_limits<int>::max(), "--memory-mb", "of megabytes", error);
        if (!mb) return {std::nullopt, kExitUsage, error};
        o.memoryMB = static_cast<int>(*mb);
    }
    if (given("--network")) {
        const auto n = parseNetworkSetting(network);
        if (!n) return {std::nullopt, kExitUsage, errorLine("--network", fmt::format("'{}' is not one of none, mobile, wifi", network))};
        o.network = *n;
    }
    if (given("--ads")) {
        const auto fill = sdk::parseAdFill(ads);
        if (!fill) return {std::nullopt, kExitUsage, errorLine("--ads", fmt::format("'{}' is not one of fill, nofill, offline", ads))};
        o.sdk.ads = *fill;
    }
    if (given("--consent")) {
        const auto answer = sdk::parseConsentAnswer(consent);
        if (!answer)
            return {std::nullopt, kExitUsage,
                    errorLine("--consent", fmt::format("'{}' is not one of granted, denied, error", consent))};
        o.sdk.consent = *answer;
    }
    if (given("--clock")) {
        // The year is judged first: the clock cannot even hold the moments of years far out.
        const std::string_view digits = std::string_view(clock).substr(0, 4);
        const bool yearGiven = clock.size() == 19 && std::all_of(digits.begin(), digits.end(), [](char c) {
            return c >= '0' && c <= '9';
        });
        const auto year = yearGiven ? parseInteger(digits) : std::nullopt;
        if (year && (*year < WallClock::kEarliestYear || *year > WallClock::kLatestYear))
            return {std::nullopt, kExitUsage,
                    errorLine("--clock", fmt::format("'{}' is outside the years {} to {}", clock, WallClock::kEarliestYear,
                                                     WallClock::kLatestYear))};
        o.clockStart = WallClock::parseLocal(clock);
        if (!o.clockStart)
            return {std::nullopt, kExitUsage,
                    errorLine("--clock", fmt::format("'{}' is not a local date and time \"YYYY-MM-DD HH:MM:SS\"", clock))};
    }
    if (given("--script")) {
        if (script.empty()) return {std::nullopt, kExitUsage, errorLine("--script", "the file name is empty")};
        o.script = script;
    }
    if (given("--log-level")) {
        if (logLevel == "info")
            o.logLevel = LogLevel::Info;
        else if (logLevel == "error")
            o.logLevel = LogLevel::Error;
        else
            return {std::nullopt, kExitUsage, errorLine("--log-level", fmt::format("'{}' is not one of info, error", logLevel))};
    }
    o.contentDir = given("--content") ? std::filesystem::path(content) : defaults.contentDir;
    if (o.contentDir.empty()) {
        if (given("--content")) return {std::nullopt, kExitUsage, errorLine("--content", "the directory name is empty")};
        return {std::nullopt, kExitUsage, noContentLine(defaults.contentSearched)};
    }
    if (o.autoplay) {
        if (o.script) return {std::nullopt, kExitUsage, errorLine("--autoplay", "cannot be used with --script")};
        o.script = o.contentDir / "scenarios" / "autoplay.scenario";
        o.freshSave = !given("--save-dir");
    }
    // Without a home folder there is no place for the saves but the one given.
    if (o.saveDir.empty() && !o.freshSave)
        return {std::nullopt, kExitUsage,
                fmt::format("{}: no save folder: $XDG_DATA_HOME and $HOME are unset or not absolute paths and this "
                            "account has no home folder; give one with --save-dir DIR",
                            kProgram)};
    if (given("--frames")) {
        const auto n = boundedInteger(frames, 1, AppOptions::kMaxFrames, "--frames", "of frames", error);
        if (!n) return {std::nullopt, kExitUsage, error};
        o.frames = *n;
        o.framesGiven = true;
    }
    if (given("--window")) {
        const std::size_t x = window.find('x');
        const auto w = x == std::string::npos ? std::nullopt : parseInteger(window.substr(0, x));
        const auto h = x == std::string::npos ? std::nullopt : parseInteger(window.substr(x + 1));
        if (!w || !h || !screenSizeUsable(*w, *h))
            return {std::nullopt, kExitUsage,
                    errorLine("--window", fmt::format("'{}' is not a size WxH from {}", window, kScreenSizes))};
        o.windowWidth = static_cast<int>(*w);
        o.windowHeight = static_cast<int>(*h);
        o.windowGiven = true;
    }
    if (given("--record")) {
        if (record.empty()) return {std::nullopt, kExitUsage, errorLine("--record", "the file name is empty")};
        if (o.headless) return {std::nullopt, kExitUsage, errorLine("--record", "records play in the window; not with --headless")};
        if (o.script)
            return {std::nullopt, kExitUsage, errorLine("--record", "records a person's play; not with --script or --autoplay")};
        o.record = record;
    }
    if (given("--screenshot")) {
        if (screenshot.empty()) return {std::nullopt, kExitUsage, errorLine("--screenshot", "the file name is empty")};
        o.screenshot = screenshot;
    }
    if (given("--audio-out")) {
        if (audioOut.empty()) return {std::nullopt, kExitUsage, errorLine("--audio-out", "the file name is empty")};
        if (!o.headless)
            return {std::nullopt, kExitUsage, errorLine("--audio-out", "writes a headless run's sound; the window plays it")};
        o.audioOut = audioOut;
    }
    // A run that would only show a window needs a display to show it on.
    if (!o.headless && !o.script && !o.screenshot && !defaults.display)
        return {std::nullopt, kExitUsage,
                fmt::format("{}: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); play "
                            "headless with --headless, with --script FILE or --autoplay",
                            kProgram)};
    return {std::move(o), kExitOk, {}};
}

}  // namespace bw
