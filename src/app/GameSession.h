#pragma once
// One run of the game: the world with its services and types, the save
// store, the scene manager, the wall clock and, when the run has one, the
// front end (the window, or an offscreen screen for a screenshot) that sees
// each frame. Frames are a fixed 1/60 s of real time, run as fast as the
// machine allows headless, so the same inputs always give the same run.
// The tests and benchmarks build their worlds here too, leaving out the
// parts they stand in for themselves (SessionParts).
#include "app/CommandLine.h"
#include "platform/services/Services.h"
#include "platform/services/WallClock.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdk/SimulationSettings.h"
#include "platform/store/PreferenceStore.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace bw {

class FrontEnd;

// What GameSession::boot adds to the world, always in this order: the
// engine's services, input, the simulated SDKs, physics, the scene manager
// and the build's first scene. The program's run takes every part; a test
// leaves out what it does not need or builds by hand.
struct SessionParts {
    ServiceOptions services;
    bool input = true;
    std::optional<sdk::SimulationSettings> sdk;  // null: no SDKs
    std::filesystem::path sdkDir;                // where the SDKs keep their files; empty: the save folder
    bool physics = true;
    bool audio = true;                           // the mixer (it opens no device by itself)
    std::filesystem::path scenesDir;             // the scene manager's content; empty: services.contentDir
    bool firstScene = true;
};

class GameSession {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    // The program's run: the session below booted with every part the
    // options give. Throws SaveDirError when the save directory cannot be
    // used and SceneError when the content cannot.
    explicit GameSession(const AppOptions& options);
    // Opens the store in saveDir and makes the world, its wall clock
    // (starting at clockStart, else the machine's clock) and the store
    // committing its frames; registers every class a scene may name and
    // puts the process-wide state back to a fresh process's. Nothing is
    // installed in the world until boot. Throws SaveDirError.
    explicit GameSession(const std::filesystem::path& saveDir,
                         std::optional<WallClock::TimePoint> clockStart = std::nullopt);
    // Installs the parts in the world, in their order, once.
    void boot(const SessionParts& parts);
    // Ends the scene and makes the store durable.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    World& world() { return *world_; }
    PreferenceStore& store() { return *store_; }
    WallClock& clock() { return clock_; }
    SceneManager& scenes() { return *scenes_; }  // after boot

    // One frame of kFrameSeconds.
    void step();
    std::uint64_t frames() const { return world_->time().frameCount(); }
    // The game asked to quit.
    bool quitRequested() const;

    // The device and the app as a player or the platform would change them.
    void setMemoryMB(int mb);
    void setNetwork(NetworkSetting network);
    // The app loses (true) or regains (false) the foreground.
    void setAppPaused(bool paused);
    double volume() const;

    // The window the game is drawn in, when it has one; it sees each frame
    // once the frame has run. Set before the first frame.
    FrontEnd* frontEnd() const { return frontEnd_.get(); }
    void setFrontEnd(std::unique_ptr<FrontEnd> frontEnd);

private:
    // The wall clock the game's scripts read through wallClockNow().
    void releaseGlobals();

    std::unique_ptr<PreferenceStore> store_;  // outlives the world: scripts save on destroy
    std::filesystem::path saveDir_;
    std::unique_ptr<World> world_;
    WallClock clock_;
    SceneManager* scenes_ = nullptr;
    std::unique_ptr<FrontEnd> frontEnd_;  // goes first: its GL resources need no world
};

// Registers every class a scene of the game may name: the engine's and the
// game's scripts.
void registerGameTypes();

}  // namespace bw
