#pragma once
// A world with the simulated SDKs installed, for the threaded tests.
#include "support/TempDir.h"
#include "ads/AdsManager.h"
#include "ads/ConsentManager.h"
#include "ads/RegisterAds.h"
#include "ads/RewardDispatch.h"
#include "platform/runtime/World.h"
#include "platform/sdk/MainThread.h"
#include "platform/sdk/SdkHub.h"
#include "platform/sdk/SimAdsSdk.h"
#include "platform/sdk/SimAnalyticsSdk.h"
#include "platform/sdk/SimConsentSdk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bw::test {

namespace fs = std::filesystem;


inline std::string readText(const fs::path& p)
{
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Notes the app's pause and resume notifications.
class PauseProbe : public Script {
public:
    std::vector<std::string>* journal = nullptr;
    void onAppPause(bool paused) override { journal->push_back(paused ? "pause" : "resume"); }
};

class SimFixture : public ::testing::Test {
protected:
    World w;
    TempDir dir;
    sdk::SdkHub* hub = nullptr;

    void SetUp() override
    {
        Log::get().setEcho(false);
        Log::get().clear();
        registerAdsTypes();
        RewardDispatch::clearAll();
    }
    void TearDown() override { RewardDispatch::clearAll(); }

    // With the world's services when it has them, else a standalone host.
    void install(const sdk::SimulationSettings& settings = {})
    {
        hub = &sdk::installSdks(w, settings, dir.path());
    }
    sdk::SimAdsSdk& ads() { return *hub->simAds(); }
    sdk::SimConsentSdk& consent() { return *hub->simConsent(); }
    sdk::SimAnalyticsSdk& analytics() { return *hub->simAnalytics(); }

    void frame() { w.step(1.0 / 60); }
    void run(double seconds)
    {
        const double end = w.time().deviceTime() + seconds - 1e-9;
        do frame();
        while (w.time().deviceTime() < end);
    }
    // Runs frames until pred holds (at most `limit` seconds); false if it never did.
    template <typename P>
    bool runUntil(P pred, double limit = 30)
    {
        const double end = w.time().deviceTime() + limit;
        while (!pred()) {
            if (w.time().deviceTime() > end) return false;
            frame();
        }
        return true;
    }
};

}  // namespace bw::test
