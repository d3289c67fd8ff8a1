#pragma once
// A game world for the scripts' tests: a game session on a save store in a
// scratch folder, booted with the engine's services, input and the scene
// manager on the real content/ scenes, stepped at 1/60 s a frame.
// Optionally the simulated ads SDK with a live advertising manager, to
// count the interstitials a screen shows.
#include "support/RunGame.h"
#include "support/TempDir.h"
#include "support/WorldServices.h"
#include "ads/AdsManager.h"
#include "app/GameSession.h"
#include "core/CrossSceneState.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdk/SdkHub.h"
#include "platform/sdk/SimAdsSdk.h"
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

class GameWorld : public ::testing::Test, public WorldServices {
protected:
    World& servicesWorld() override { return w(); }
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override
    {
        Log::get().setEcho(false);
        Log::get().clear();
        session_ = std::make_unique<GameSession>(saves_.path());
    }
    void TearDown() override
    {
        session_.reset();
        Log::get().setEcho(true);
    }

    // The services for a device of memoryMB, and the scene manager on the
    // real content. withAds adds the simulated ads SDK and a manager that
    // uses the network's test units (interstitials load within 4 s).
    void boot(int memoryMB, bool withAds = false)
    {
        SessionParts parts;
        parts.services = ServiceOptions{memoryMB, NetworkReachability::ReachableViaLocalAreaNetwork, contentDir(), true};
        parts.physics = false;
        parts.firstScene = false;
        if (withAds) {
            parts.sdk.emplace().autoWatchSeconds = 0.5;  // each interstitial closes itself soon after it shows
            parts.sdkDir = saves_.path() / "sdk";
        }
        session_->boot(parts);
        scenes_ = &session_->scenes();
        if (withAds) {
            hub_ = sdk::SdkHub::find(w());
            const ObjRef o = w().createObject("AdsManager");
            w().beginBatch();
            AdsManager& m = o->addComponent<AdsManager>();
            m.ShowTestAds = true;
            w().endBatch();
            m.InitializeAds();
        }
    }
    void load(const std::string& scene) { scenes_->loadNow(scene); }

    World& w() { return session_->world(); }
    PreferenceStore& store() { return session_->store(); }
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
    std::unique_ptr<GameSession> session_;
    SceneManager* scenes_ = nullptr;
    sdk::SdkHub* hub_ = nullptr;
};

}  // namespace bw::test
