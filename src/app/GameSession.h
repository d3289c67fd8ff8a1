#pragma once
// One run of the game without a window: the world with its services and
// types, the save store, the scene manager and the wall clock, stepped at a
// fixed 1/60 s of real time per frame as fast as the machine allows, so the
// same inputs always give the same run.
#include "app/CommandLine.h"
#include "platform/services/WallClock.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/PreferenceStore.h"

#include <memory>

namespace bw {

class FrontEnd;

class GameSession {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    // Opens the store, installs the services, registers every type and
    // loads the build's first scene. Throws SaveDirError when the save
    // directory cannot be used and SceneError when the content cannot.
    explicit GameSession(const AppOptions& options);
    // Ends the scene and makes the store durable.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    World& world() { return *world_; }
    PreferenceStore& store() { return *store_; }
    WallClock& clock() { return clock_; }
    SceneManager& scenes() { return *scenes_; }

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
    // The store and the clock the game's scripts reach through globals.
    void releaseGlobals();

    std::unique_ptr<PreferenceStore> store_;  // outlives the world: scripts save on destroy
    std::unique_ptr<World> world_;
    WallClock clock_;
    SceneManager* scenes_ = nullptr;
    std::unique_ptr<FrontEnd> frontEnd_;  // goes first: its GL resources need no world
};

// Registers every class a scene of the game may name: the engine's and the
// game's scripts.
void registerGameTypes();

}  // namespace bw
