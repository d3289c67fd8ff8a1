// The program's run from options to exit code: the headless or windowed loop,
// the scenario driver and the state dump.
#include "app/App.h"

#include "app/FrontEnd.h"
#include "app/BrowserSaves.h"
#include "app/GameSession.h"
#include "app/Scenario.h"
#include "platform/audio/Mixer.h"
#include "platform/runtime/TextFile.h"

#include <fmt/format.h>

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace bw {

namespace {

// Sends the engine's log to a stream for one run, starting empty.
class LogCapture {
public:
    // The sink keeps a reference to err, so the stream must outlive this object. Echo is turned
    // off while the sink is in place.
    LogCapture(std::ostream& err, LogLevel minLevel)
    {
        Log& log = Log::get();
        log.clear();
        log.setMinLevel(minLevel);
        log.setEcho(false);
        log.setSink([&err](const LogLine& line) {
            err << (line.level == LogLevel::Error ? "[error] " : "[info] ") << line.text << '\n';
        });
    }
    // Removes the sink first, because it refers to the run's stream, then sets echo on and the
    // level to Info. These are fixed values, not the settings found at construction.
    ~LogCapture()
    {
        Log& log = Log::get();
        log.setSink({});
        log.setEcho(true);
        log.setMinLevel(LogLevel::Info);
    }
    // A copy's destructor would end the capture while the first object is still in use.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
};


// An empty save folder for one run, removed when the run ends.
class FreshSaveDir {
public:
    // A failure throws SaveDirError, which runGame reports as a --save-dir problem with the usage
    // exit code.
    FreshSaveDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "busway-save-XXXXXX").string();
        // mkdtemp replaces the six X characters in the buffer itself, so pattern holds the real
        // folder name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) throw SaveDirError("cannot make a fresh save folder in " + pattern);
        path_ = pattern;
    }
    ~FreshSaveDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor; the
        // result is ignored.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Two owners of one path would remove the folder twice, the first time while it is still in
    // use.
    FreshSaveDir(const FreshSaveDir&) = delete;
    FreshSaveDir& operator=(const FreshSaveDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Why a file cannot be written into its folder, checked before a run that
// ends by writing it; empty when it can.
std::string unusableOutputFolder(const std::filesystem::path& file)
{
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code ec;
    const auto status = std::filesystem::status(folder, ec);
    if (!std::filesystem::exists(status))
        return fmt::format("the folder '{}' for '{}' does not exist", folder.string(), file.string());
    if (!std::filesystem::is_directory(status))
        return fmt::format("'{}' for '{}' is not a folder", folder.string(), file.string());
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return fmt::format("the folder '{}' for '{}' cannot be written: {}", folder.string(), file.string(),
                           std::strerror(errno));
    return {};
}

// Everything a run holds until it ends. In a browser a person's play goes on
// after runGame has returned, so the run lives on the heap with the play.
struct GameRun {
    GameRun(std::ostream& err, LogLevel minLevel) : capture(err, minLevel) {}
    LogCapture capture;
    std::optional<Scenario> scenario;
    std::optional<FreshSaveDir> freshSave;
    std::optional<GameSession> session;
    std::optional<sound::WavWriter> audioOut;
};

// The end of a run: the screenshot asked for, the sound file closed, the
// saves made durable; the run's exit code.
int finishRun(GameRun& run, const AppOptions& options, int code, std::ostream& err)
{
    if (options.screenshot && code == kExitOk) {
        try {
            run.session->frontEnd()->screenshot(*options.screenshot);
        } catch (const std::exception& e) {
            err << fmt::format("busway: --screenshot: {}\n", e.what());
            code = kExitFailed;
        }
    }
    if (run.audioOut) {
        try {
            run.audioOut->close();
        } catch (const sound::AudioError& e) {
            err << fmt::format("busway: --audio-out: {}\n", e.what());
            if (code == kExitOk) code = kExitFailed;
        }
    }
    run.session.reset();  // ends the scene and makes the saves durable
    writeBackSaves();
    return code;
}

// Quitting is tested before each step, so a session that has already asked to quit runs no further
// frame.
void runFrames(GameSession& session, long long frames)
{
    for (long long i = 0; i < frames && !session.quitRequested(); ++i) session.step();
}

}  // namespace

int runGame(const AppOptions& options, std::ostream& out, std::ostream& err)
{
    const auto run = std::make_shared<GameRun>(err, options.logLevel);
    std::optional<Scenario>& scenario = run->scenario;
    if (options.script) {
        // A scenario of a day's play is some kilobytes.
        constexpr std::size_t kMaxScriptBytes = 16u << 20;
        std::string text;
        try {
            text = readRegularFile(*options.script, kMaxScriptBytes);
        } catch (const FileReadError& e) {
            err << fmt::format("busway: --script: {}\n", e.what());
            return kExitUsage;
        }
        try {
            scenario = Scenario::parse(text, ScenarioRegistry::global());
        } catch (const ScenarioParseError& e) {
            // A script that cannot be understood is unusable, like one that cannot be read.
            err << fmt::format("busway: --script: {}: line {}: {}\n", options.script->string(), e.line(), e.what());
            return kExitUsage;
        }
    }

    if (options.screenshot) {
        if (const std::string why = unusableOutputFolder(*options.screenshot); !why.empty()) {
            err << fmt::format("busway: --screenshot: {}\n", why);
            return kExitUsage;
        }
    }

    std::optional<FreshSaveDir>& freshSave = run->freshSave;
    std::optional<GameSession>& session = run->session;
    try {
        AppOptions sessionOptions = options;
        if (options.freshSave) sessionOptions.saveDir = freshSave.emplace().path();
        sessionOptions.openLinks = !options.headless && screen::displayAvailable();
        session.emplace(sessionOptions);
        if (!options.headless) keepSavesInBrowser(*session, sessionOptions.saveDir);
        // Every scene the game may go to is there and readable now, not only when the player reaches it.
        for (const std::string& name : session->scenes().buildScenes()) readFileText(session->scenes().scenePath(name));
    } catch (const SaveDirError& e) {
        err << fmt::format("busway: --save-dir: {}\n", e.what());
        return kExitUsage;
    } catch (const SceneError& e) {
        err << fmt::format("busway: cannot load the content: {}\n", e.what());
        return kExitUsage;
    }

    // Sound: the machine's device beside a window, the loopback device's mix into
    // a file for --audio-out, and nothing otherwise.
    std::optional<sound::WavWriter>& audioOut = run->audioOut;
    sound::Mixer* mixer = sound::mixerOf(session->world());
    if (options.audioOut && mixer != nullptr) {
        try {
            audioOut.emplace(*options.audioOut, sound::SoundOutput::kLoopbackRate, 2);
            mixer->openLoopback([out = &*audioOut](const std::int16_t* frames, std::size_t count) { out->write(frames, count); });
        } catch (const sound::AudioError& e) {
            err << fmt::format("busway: --audio-out: {}\n", e.what());
            return kExitUsage;
        }
    }

    // The window, or (headless) an offscreen screen only for the screenshot.
    if (!options.headless || options.screenshot) {
        FrontEndOptions screen;
        screen.window = {options.windowWidth, options.windowHeight, options.fullscreen, options.headless};
        screen.drawEveryFrame = !options.headless;
        screen.record = options.record;
        screen.windowGiven = options.windowGiven;
        screen.fullscreenGiven = options.fullscreen;
        try {
            session->setFrontEnd(openFrontEnd(*session, screen));
        } catch (const std::exception& e) {
            err << fmt::format("busway: cannot open the window: {}\n", e.what());
            return kExitFailed;
        }
        if (!options.headless && mixer != nullptr) mixer->openDevice();
    }

    int code = kExitOk;
    if (scenario) {
        ScenarioContext context(*session, out);
        code = scenario->run(context);
        if (code == kExitOk)
            out << fmt::format("scenario passed: {} steps, {} frames\n", scenario->steps().size(), session->frames());
    } else if (!options.headless) {
        // Without a display nobody can close the window: the frame cap holds.
        // In a browser the play ends after this returns, and the run with it.
        const auto ended = std::make_shared<std::optional<int>>();
        session->frontEnd()->playThen(options.framesGiven || !screen::displayAvailable() ? options.frames : 0,
                                      [run, options, &err, ended] { *ended = finishRun(*run, options, kExitOk, err); });
        return ended->value_or(kExitOk);
    } else {
        runFrames(*session, options.frames);
    }
    return finishRun(*run, options, code, err);
}

// Turns each outcome into an exit code: a command line without options prints its message and
// stops, and a standard exception that leaves runGame becomes one line on err and code 1.
int runBusway(const std::vector<std::string>& args, const LaunchDefaults& defaults, std::ostream& out,
              std::ostream& err)
{
    const CommandLine line = parseCommandLine(args, defaults);
    if (!line.options) {
        (line.exitCode == 0 ? out : err) << line.message << (line.message.ends_with('\n') ? "" : "\n");
        return line.exitCode;
    }
    try {
        return runGame(*line.options, out, err);
    } catch (const std::exception& e) {
        err << fmt::format("busway: {}\n", e.what());
        return kExitFailed;
    }
}

}  // namespace bw
