#pragma once
// Which scene is running, and moving between scenes: at once (launch,
// tests), at the end of the frame (direct load) or in the background.
//
// Every load ends the old scene (World::unloadScene: objects not kept with
// dontDestroyOnLoad are destroyed, their routines and delayed calls die),
// then builds the new file. The file is read and parsed when the load is
// asked for (a file unchanged since its last load is not parsed again, see
// SceneFile::readCached): a file that cannot be read or parsed logs one error and leaves
// the running scene as it is. A file that fails while being built (a bad
// reference, an unknown class) logs one error after the old scene has ended,
// leaving no scene: activeScene() is then "".
//
// One load waits at a time: a request replaces any load still waiting,
// direct or background, so of two loads asked for in one frame the last
// wins. A replaced background load is abandoned (see AsyncLoad).
//
// Background loads are paced by the frame, never by a clock or a thread, so
// headless runs repeat exactly: a file of N objects takes
// max(kMinLoadFrames, ceil(N / kObjectsPerFrame)) frames, the requesting
// frame's end counting as the first. Progress rises evenly to 0.9 over those
// frames and waits there until allowSceneActivation is set; the scene then
// activates at the end of that frame.
#include "platform/runtime/EngineSystem.h"
#include "platform/scene/SceneFile.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bw {

class SceneManager;

// A background load, watched by a loading screen.
class AsyncLoad {
public:
    // 0 .. 0.9 while loading; 0.9 until activation is allowed; 1 once active.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // Dropped: replaced by a later request, or the file could not be read,
    // parsed or built. An abandoned load never completes.
    bool abandoned() const { return abandoned_; }
    const std::string& sceneName() const { return sceneName_; }

    // Cleared, the load stops at 0.9 and the old scene goes on.
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    explicit AsyncLoad(std::string sceneName) : sceneName_(std::move(sceneName)) {}

    std::string sceneName_;
    float progress_ = 0;
    bool done_ = false;
    bool abandoned_ = false;
};

class SceneManager : public EngineSystem {
public:
    // Simulated loading speed of background loads.
    static constexpr std::size_t kObjectsPerFrame = 500;
    static constexpr int kMinLoadFrames = 5;

    // Reads contentDir/build.json: {"scenes": ["First", ...]}; throws SceneError naming the file.
    SceneManager(World& world, std::filesystem::path contentDir);

    // The world's scene manager; throws std::logic_error when it has none.
    static SceneManager& of(World& world);

    const std::vector<std::string>& buildScenes() const { return buildScenes_; }
    // "" before the first load.
    const std::string& activeScene() const { return activeScene_; }
    const std::filesystem::path& contentDir() const { return contentDir_; }
    // The file a scene is read from: contentDir/scenes/<name>.json.
    std::filesystem::path scenePath(const std::string& name) const;
    bool inBuild(const std::string& name) const;

    // Loads the first scene of the build now (launch).
    void loadFirstScene();
    // Ends the current scene and loads this one before returning; cancels any
    // waiting load. Throws SceneError for a file that cannot be loaded. Not
    // for use inside a hook: scripts use loadScene.
    void loadNow(const std::string& name);
    // Direct load, applied at the end of this frame.
    void loadScene(const std::string& name);
    // Background load; see the pacing above. Never null: a request that fails
    // at once returns a load already abandoned.
    std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
    // A scene name outside the build list logs one error naming it, and the
    // request does nothing.

    void endOfFrame() override;

private:
    struct Waiting {
        std::string name;
        std::shared_ptr<const SceneFile> file;
        std::shared_ptr<AsyncLoad> async;  // null for a direct load
        int framesNeeded = 0;
        int framesDone = 0;
    };

    // Logs the error when name is outside the build list.
    bool checkInBuild(const std::string& name) const;
    // The parsed file, or null after logging why not.
    std::shared_ptr<const SceneFile> prepare(const std::string& name);
    void replaceWaiting(std::optional<Waiting> next);
    // Ends the current scene and builds file; throws SceneError.
    void activate(const std::string& name, const SceneFile& file);

    World& world_;
    std::filesystem::path contentDir_;
    std::vector<std::string> buildScenes_;
    std::string activeScene_;
    std::optional<Waiting> waiting_;
};

}  // namespace bw
