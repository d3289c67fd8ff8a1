#pragma once
// A game world for the scripts' tests: the engine's services, the game's
// script classes, a save store in a scratch folder and the real content/
// scenes, stepped at 1/60 s a frame. Optionally the simulated ads SDK with
// a live advertising manager, to count the interstitials a screen shows.
#include "support/RunGame.h"
#include "support/TempDir.h"
#include "ads/AdsManager.h"
#include "app/GameSession.h"
#include "platform/input/Input.h"
#include "ads/RegisterAds.h"
#include "core/CrossSceneState.h"
#include "core/RegisterCore.h"
#include "menu/RegisterMenu.h"
#include "meta/RegisterMeta.h"
#include "platform/runtime/SessionReset.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdk/SdkHub.h"
#include "platform/sdk/SimAdsSdk.h"
#include "platform/services/Services.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTypes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bw::test {

namespace fs = std::filesystem;

inline fs::path contentDir()
{
    return fs::path(BUSWAY_SOURCE_DIR) / "content";
}

using ScratchDir = TempDir;

class GameWorld : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override
    {
        Log::get().setEcho(false);
        Log::get().clear();
        registerGameTypes();
        SessionReset::resetAll();
        store_ = PreferenceStore::open(saves_.path());
        PreferenceStore::setCurrent(store_.get());
        world_ = std::make_unique<World>();
        store_->commitAtFrameEndsOf(*world_);
    }
    void TearDown() override
    {
        if (world_)
            for (const ObjRef root : world_->roots()) world_->destroyImmediate(root);
        world_.reset();
        PreferenceStore::setCurrent(nullptr);
        Log::get().setEcho(true);
    }

    // The services for a device of memoryMB, and the scene manager on the
    // real content. withAds adds the simulated ads SDK and a manager that
    // uses the network's test units (interstitials load within 4 s).
    void boot(int memoryMB, bool withAds = false)
    {
        installServices(w(), ServiceOptions{memoryMB, NetworkReachability::ReachableViaLocalAreaNetwork, contentDir(), true});
        installInput(w());
        if (withAds) {
            sdk::SimulationSettings settings;
            settings.autoWatchSeconds = 0.5;  // each interstitial closes itself soon after it shows
            hub_ = &sdk::installSdks(w(), settings, saves_.path() / "sdk");
            const ObjRef o = w().createObject("AdsManager");
            w().beginBatch();
            AdsManager& m = o->addComponent<AdsManager>();
            m.ShowTestAds = true;
            w().endBatch();
            m.InitializeAds();
        }
        scenes_ = &w().addSystem<SceneManager>(w(), contentDir());
    }
    void load(const std::string& scene) { scenes_->loadNow(scene); }

    World& w() { return *world_; }
    PreferenceStore& store() { return *store_; }
    const std::string& scene() const { return scenes_->activeScene(); }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) w().step(kFrame);
    }
    // Ticks covering this many seconds of the device's clock (a full-screen
    // ad holds the game's frames for part of them).
    void run(double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); }
    // Runs until the game clock has advanced by this much, however long ads hold the frames.
    void runGame(double seconds) { runGameTime(w(), seconds, kFrame); }

    GameObject& at(const std::string& path)
    {
        const ObjRef o = w().findByPath(path);
        if (!o) throw std::runtime_error("no object '" + path + "'");
        return *o;
    }
    template <typename T>
    T& comp(const std::string& path)
    {
        T* c = at(path).getComponent<T>();
        if (c == nullptr) throw std::runtime_error("'" + path + "' lacks the component");
        return *c;
    }
    template <typename T>
    T& script()
    {
        T* s = w().findObjectOfType<T>(true);
        if (s == nullptr) throw std::runtime_error("no such script in the scene");
        return *s;
    }
    bool active(const std::string& path) { return at(path).activeInHierarchy(); }
    std::string text(const std::string& path) { return comp<Text>(path).text(); }
    // Presses the button as a player would; false when it did not respond.
    bool press(const std::string& path) { return comp<Button>(path).press(); }

    // Interstitials that came on screen (needs boot with ads).
    int interstitials() const { return hub_->simAds()->shown(sdk::AdFormat::Interstitial); }

    static std::vector<std::string> errors()
    {
        std::vector<std::string> out;
        for (const auto& l : Log::get().lines())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }

    ScratchDir saves_;
    std::unique_ptr<PreferenceStore> store_;
    std::unique_ptr<World> world_;
    SceneManager* scenes_ = nullptr;
    sdk::SdkHub* hub_ = nullptr;
};

}  // namespace bw::test
