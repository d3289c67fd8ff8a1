#pragma once
// The SDKs a world runs with, and the simulation's clock.
//
// SdkHub is an engine system: at the end of every frame, and on every tick
// while frames are held behind a full-screen ad, it advances each simulated
// SDK's worker to the device's clock (SimWorker.h), so the callbacks due by
// then are queued for the start of the next frame.
//
// Scripts reach the SDKs through SdkHub::ads(world) and friends. A world
// without a hub, or a hub without one of the SDKs, gets a stand-in that
// never answers (no callback ever comes), so the game runs without ads.
#include "platform/runtime/EngineSystem.h"
#include "platform/sdk/AdsSdk.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/ConsentSdk.h"
#include "platform/sdk/SdkHost.h"
#include "platform/sdk/SimWorker.h"
#include "platform/sdk/SimulationSettings.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace bw::sdk {

class SimAdsSdk;
class SimConsentSdk;
class SimAnalyticsSdk;

class SdkHub : public EngineSystem {
public:
    // Null parts are replaced by stand-ins; a null host by one with 0 MB and no network.
    SdkHub(World& world, std::unique_ptr<SdkHost> host, std::unique_ptr<AdsSdk> ads, std::unique_ptr<ConsentSdk> consent,
           std::unique_ptr<AnalyticsSdk> analytics);
    ~SdkHub() override;

    static SdkHub* find(World& world);
    static AdsSdk& ads(World& world);
    static ConsentSdk& consent(World& world);
    static AnalyticsSdk& analytics(World& world);
    static SdkHost& host(World& world);

    AdsSdk& ads() { return *ads_; }
    ConsentSdk& consent() { return *consent_; }
    AnalyticsSdk& analytics() { return *analytics_; }
    SdkHost& host() { return *host_; }
    // The simulations, when those are what is installed; else null.
    SimAdsSdk* simAds() const;
    SimConsentSdk* simConsent() const;
    SimAnalyticsSdk* simAnalytics() const;

    // A worker to advance at the end of each frame (the simulations' own
    // are added by installSdks).
    void addWorker(SimWorker& worker) { workers_.push_back(&worker); }
    void endOfFrame() override;
    void heldTick() override;
    // A full-screen ad is up and the app has gone to the background for it.
    bool holdsFrames() const;

private:
    void advanceWorkers();

    World& world_;
    std::unique_ptr<SdkHost> host_;
    std::unique_ptr<AdsSdk> ads_;
    std::unique_ptr<ConsentSdk> consent_;
    std::unique_ptr<AnalyticsSdk> analytics_;
    std::vector<SimWorker*> workers_;
};

// Installs the simulated ads, consent and analytics SDKs into world, with
// their files in saveDir. host null: a ServicesHost when the world has its
// Device and Application services (in AdFill::Offline the Device is then
// set to NotReachable, so game screens see the same network as the ads),
// else a StandaloneHost with 4096 MB whose network is off in
// AdFill::Offline. Install the services first. Throws std::logic_error
// when the world has a hub already.
SdkHub& installSdks(World& world, const SimulationSettings& settings, const std::filesystem::path& saveDir,
                    std::unique_ptr<SdkHost> host = nullptr);

}  // namespace bw::sdk
