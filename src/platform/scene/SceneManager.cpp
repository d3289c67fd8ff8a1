// Loading scenes at once, at the frame's end or in the background, and
// unloading the previous one.
#include "platform/scene/SceneManager.h"

#include "platform/scene/SceneLoader.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace bw {

namespace {

// Decides which scene runs and when a requested one takes over. The build list is read once, at
// construction, and the load requests check names against it. A request parses its file first;
// loadNow then switches at once, while the other two leave their load in waiting_, the single slot
// that endOfFrame works through. All routes meet in activate, which ends the old scene before
// building the new one.
std::vector<std::string> readBuildScenes(const std::filesystem::path& file)
{
    const json root = readJsonFile(file);
    const std::string shown = file.string();
    if (!root.is_object()) throw SceneError(shown + ": expected an object {\"scenes\": [...]}");
    for (const auto& [key, value] : root.items())
        if (key != "scenes") throw SceneError(fmt::format("{}: unknown key '{}'", shown, key));
    const auto list = root.find("scenes");
    if (list == root.end() || !list->is_array()) throw SceneError(shown + ": \"scenes\" must be a list of scene names");
    // loadFirstScene takes the front of this list without checking, so an empty one must be
    // refused here.
    if (list->empty()) throw SceneError(shown + ": \"scenes\" is empty; the first scene is the one started at launch");

    std::vector<std::string> scenes;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& entry = (*list)[i];
        if (!entry.is_string() || entry.get_ref<const std::string&>().empty())
            throw SceneError(fmt::format("{}: scenes[{}]: expected a scene name, found {}", shown, i, entry.dump()));
        const std::string& name = entry.get_ref<const std::string&>();
        // The name is joined into a file path by scenePath, so separators of either kind would
        // point outside the scenes folder.
        if (name.find_first_of("/\\") != std::string::npos)
            throw SceneError(fmt::format("{}: scenes[{}]: '{}' is a path; give the scene's name", shown, i, name));
        if (std::find(scenes.begin(), scenes.end(), name) != scenes.end())
            throw SceneError(fmt::format("{}: scenes[{}]: '{}' is listed twice", shown, i, name));
        scenes.push_back(name);
    }
    return scenes;
}

}  // namespace

// contentDir_ is declared before buildScenes_ and so initialised first; the list is read through
// the member because the parameter has been moved from.
SceneManager::SceneManager(World& world, std::filesystem::path contentDir)
    : world_(world), contentDir_(std::move(contentDir)), buildScenes_(readBuildScenes(contentDir_ / "build.json"))
{
}

SceneManager& SceneManager::of(World& world)
{
    if (auto* manager = world.system<SceneManager>()) return *manager;
    throw std::logic_error("this world has no SceneManager");
}

std::filesystem::path SceneManager::scenePath(const std::string& name) const
{
    return contentDir_ / "scenes" / (name + ".json");
}

bool SceneManager::inBuild(const std::string& name) const
{
    return std::find(buildScenes_.begin(), buildScenes_.end(), name) != buildScenes_.end();
}

void SceneManager::loadFirstScene()
{
    loadNow(buildScenes_.front());
}

void SceneManager::loadNow(const std::string& name)
{
    if (!checkInBuild(name)) return;
    // Read before anything is changed: if this throws, the running scene and any waiting load are
    // untouched.
    const auto file = SceneFile::readCached(scenePath(name));
    replaceWaiting(std::nullopt);
    activate(name, *file);
}

void SceneManager::loadScene(const std::string& name)
{
    // A request that fails leaves an earlier waiting load in place.
    if (auto file = prepare(name)) replaceWaiting(Waiting{name, std::move(file), nullptr});
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(const std::string& name)
{
    // The constructor is private, which std::make_shared could not reach, hence the plain new.
    std::shared_ptr<AsyncLoad> load(new AsyncLoad(name));
    auto file = prepare(name);
    if (file == nullptr) {
        load->abandoned_ = true;
        return load;
    }
    const std::size_t count = file->objectCount();
    // Adding kObjectsPerFrame - 1 rounds the division up. 1200 objects need 3 frames, raised to
    // the minimum of 5; 2501 need 6.
    const int frames = std::max<int>(kMinLoadFrames, static_cast<int>((count + kObjectsPerFrame - 1) / kObjectsPerFrame));
    replaceWaiting(Waiting{name, std::move(file), load, frames, 0});
    return load;
}

bool SceneManager::checkInBuild(const std::string& name) const
{
    if (inBuild(name)) return true;
    Log::get().errorf("scene '{}' is not in the build's scene list ({})", name, (contentDir_ / "build.json").string());
    return false;
}

std::shared_ptr<const SceneFile> SceneManager::prepare(const std::string& name)
{
    if (!checkInBuild(name)) return nullptr;
    try {
        return SceneFile::readCached(scenePath(name));
    } catch (const SceneError& e) {
        Log::get().error(e.what());
        return nullptr;
    }
}

void SceneManager::replaceWaiting(std::optional<Waiting> next)
{
    // Whoever watches the replaced background load learns of it through this flag. A direct load
    // has no watcher.
    if (waiting_ && waiting_->async) waiting_->async->abandoned_ = true;
    waiting_ = std::move(next);
}

void SceneManager::activate(const std::string& name, const SceneFile& file)
{
    world_.unloadScene();
    // Cleared before building, so a build that throws leaves no scene name behind. The new name is
    // set only after success, so hooks run during the build still see "".
    activeScene_.clear();
    instantiateScene(world_, file);
    activeScene_ = name;
    Log::get().infof("scene '{}' loaded ({} objects)", name, file.objectCount());
}

// Counts a background load's frames and activates whatever is due. The count is raised before it
// is tested, so a load can activate at the end of its last counted frame.
void SceneManager::endOfFrame()
{
    if (!waiting_) return;
    if (AsyncLoad* async = waiting_->async.get()) {
        if (waiting_->framesDone < waiting_->framesNeeded) {
            ++waiting_->framesDone;
            // With 5 frames needed, the first gives 0.18 and the fifth 0.9. Once the count is full
            // this step is skipped, so progress holds there.
            async->progress_ = 0.9f * static_cast<float>(waiting_->framesDone) / static_cast<float>(waiting_->framesNeeded);
        }
        if (waiting_->framesDone < waiting_->framesNeeded || !async->allowSceneActivation) return;
    }
    // Taken out first: the new scene's hooks may already ask for the next load.
    const Waiting load = std::move(*waiting_);
    // Moving from the optional's content does not empty it. Without the reset the slot would still
    // count as filled, and clearing it after activate would drop a request made by a hook.
    waiting_.reset();
    try {
        activate(load.name, *load.file);
        if (load.async) {
            // Set only once activate has returned, so a failed build never reports completion.
            load.async->progress_ = 1;
            load.async->done_ = true;
        }
    } catch (const SceneError& e) {
        Log::get().error(e.what());
        if (load.async) load.async->abandoned_ = true;
    }
}

}  // namespace bw
