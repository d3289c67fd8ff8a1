// Installing the simulated SDKs in a world and delivering their callbacks at
// the frame's end.
#include "platform/sdk/SdkHub.h"

#include "platform/services/Application.h"
#include "platform/services/Device.h"
#include "platform/services/ServiceLookup.h"
#include "platform/sdk/SimAdsSdk.h"
#include "platform/sdk/SimAnalyticsSdk.h"
#include "platform/sdk/SimConsentSdk.h"

#include <stdexcept>

namespace bw::sdk {

namespace {

// Stand-ins for a missing SDK: they accept every call and never answer.
class SilentBanner final : public BannerView {
public:
    void loadAd(const AdRequest&) override {}
    void show() override {}
    void hide() override {}
    void destroy() override {}
    void setEvents(std::function<void()>, std::function<void(const AdError&)>) override {}
};

class SilentAdsSdk final : public AdsSdk {
public:
    void initialise(std::function<void(const InitStatus&)>) override {}
    std::shared_ptr<BannerView> createBanner(const std::string&, AdSize, AdPosition) override
    {
        // A real view rather than null, so a caller may use the result without a check even when
        // there is no ads SDK.
        return std::make_shared<SilentBanner>();
    }
    void loadInterstitial(const std::string&, const AdRequest&, LoadCallback<InterstitialAd>) override {}
    void loadRewarded(const std::string&, const AdRequest&, LoadCallback<RewardedAd>) override {}
    void loadRewardedInterstitial(const std::string&, const AdRequest&, LoadCallback<RewardedInterstitialAd>) override {}
    void loadAppOpen(const std::string&, const AdRequest&, LoadCallback<AppOpenAd>) override {}
};

class SilentConsentSdk final : public ConsentSdk {
public:
    void updateConsentInfo(const ConsentRequestParameters&, ConsentCallback) override {}
    void loadAndShowConsentFormIfRequired(ConsentCallback) override {}
    // With no consent SDK the answer stays no, so a caller that asks here before requesting ads
    // makes no request.
    bool canRequestAds() const override { return false; }
};

class SilentAnalyticsSdk final : public AnalyticsSdk {
public:
    void checkAndFixDependencies(std::function<void(DependencyStatus)>) override {}
    const AnalyticsApp& defaultApp() override { return app_; }
    void logEvent(std::string_view) override {}
    void setReportUncaughtExceptionsAsFatal(bool) override {}

private:
    AnalyticsApp app_{"default"};
};

class NoDeviceHost final : public SdkHost {
public:
    int memoryMB() const override { return 0; }
    bool networkReachable() const override { return false; }
    void setAppPaused(bool) override {}
};

SilentAdsSdk gSilentAds;
SilentConsentSdk gSilentConsent;
SilentAnalyticsSdk gSilentAnalytics;
NoDeviceHost gNoDevice;

}  // namespace

void StandaloneHost::setAppPaused(bool paused)
{
    // sendAppPause goes out only on a change: pausing an app that is already paused sends nothing.
    if (world_.appPaused() != paused) world_.sendAppPause(paused);
}

bool ServicesHost::available(const World& world)
{
    // Both are needed: memory and reachability come from Device, pausing goes through Application.
    // installSdks picks this host only when the answer is true.
    return world.system<Device>() != nullptr && world.system<Application>() != nullptr;
}

int ServicesHost::memoryMB() const
{
    return requireService<Device>(world_, "Device").memoryMB();
}

bool ServicesHost::networkReachable() const
{
    // Any state but NotReachable counts as reachable, whatever the kind of connection.
    return requireService<Device>(world_, "Device").network() != NetworkReachability::NotReachable;
}

void ServicesHost::setAppPaused(bool paused)
{
    requireService<Application>(world_, "Application").pause(paused);
}

SdkHub::SdkHub(World& world, std::unique_ptr<SdkHost> host, std::unique_ptr<AdsSdk> ads,
               std::unique_ptr<ConsentSdk> consent, std::unique_ptr<AnalyticsSdk> analytics)
    : world_(world), host_(std::move(host)), ads_(std::move(ads)), consent_(std::move(consent)), analytics_(std::move(analytics))
{
    // The world keeps a callback that captures this hub, so the destructor has to take it back.
    world_.setFrameHold([this] { return holdsFrames(); });
}

// The SDKs (and their workers) go before the host their jobs may name.
SdkHub::~SdkHub()
{
    // Cleared first, because the callback reads ads_, which is reset below.
    world_.setFrameHold({});
    // These are plain pointers to workers owned by the SDKs, so they are dropped before their
    // owners are destroyed.
    workers_.clear();
    analytics_.reset();
    consent_.reset();
    ads_.reset();
}

SdkHub* SdkHub::find(World& world)
{
    return world.system<SdkHub>();
}

// Works with or without a hub, unlike the member ads(), which dereferences ads_ and so needs an
// SDK to be installed. The other static lookups follow the same pattern.
AdsSdk& SdkHub::ads(World& world)
{
    SdkHub* hub = find(world);
    return hub != nullptr && hub->ads_ ? *hub->ads_ : gSilentAds;
}

ConsentSdk& SdkHub::consent(World& world)
{
    SdkHub* hub = find(world);
    return hub != nullptr && hub->consent_ ? *hub->consent_ : gSilentConsent;
}

AnalyticsSdk& SdkHub::analytics(World& world)
{
    SdkHub* hub = find(world);
    return hub != nullptr && hub->analytics_ ? *hub->analytics_ : gSilentAnalytics;
}

SdkHost& SdkHub::host(World& world)
{
    SdkHub* hub = find(world);
    return hub != nullptr && hub->host_ ? *hub->host_ : gNoDevice;
}

SimAdsSdk* SdkHub::simAds() const
{
    // Null both when another implementation is installed and when there is none, as dynamic_cast
    // passes a null pointer through.
    return dynamic_cast<SimAdsSdk*>(ads_.get());
}

SimConsentSdk* SdkHub::simConsent() const
{
    return dynamic_cast<SimConsentSdk*>(consent_.get());
}

SimAnalyticsSdk* SdkHub::simAnalytics() const
{
    return dynamic_cast<SimAnalyticsSdk*>(analytics_.get());
}

void SdkHub::endOfFrame()
{
    advanceWorkers();
}

// While frames are held, this keeps the workers' clock moving. Without it the job that ends the ad
// would not come due and the hold would not lift.
void SdkHub::heldTick()
{
    advanceWorkers();
}

void SdkHub::advanceWorkers()
{
    // Read once, so that all workers advance to the same instant.
    const double now = world_.time().deviceTime();
    // Exceptions from jobs come back as text and are logged here, and the loop then goes on with
    // the next worker.
    for (SimWorker* w : workers_)
        for (const std::string& error : w->advanceTo(now)) Log::get().errorf("SDK worker job threw: {}", error);
}

// The app is paused while a full-screen ad is up: once the pause has reached
// the scripts, frames stand still until the ad ends; the frame after it
// delivers the reward, the resume and the closing.
bool SdkHub::holdsFrames() const
{
    // The ad covers the screen as soon as its worker job has run, but the pause is only posted and
    // needs one more frame to arrive. Testing appPaused as well lets that frame through; holding
    // on coversScreen alone would keep the pause from being delivered. Once the ad ends,
    // coversScreen turns false and frames run again.
    return ads_ && world_.appPaused() && ads_->coversScreen();
}

SdkHub& installSdks(World& world, const SimulationSettings& settings, const std::filesystem::path& saveDir,
                    std::unique_ptr<SdkHost> host)
{
    if (SdkHub::find(world) != nullptr) throw std::logic_error("this world already has its SDKs");
    // A host passed in by the caller is used as it is, and its network is left alone. Offline ads
    // still fail then, since SimAdsSdk checks the setting itself.
    if (!host && ServicesHost::available(world)) {
        if (settings.ads == AdFill::Offline) world.system<Device>()->setNetwork(NetworkReachability::NotReachable);
        host = std::make_unique<ServicesHost>(world);
    } else if (!host) {
        host = std::make_unique<StandaloneHost>(world, 4096, settings.ads != AdFill::Offline);
    }
    // Taken before the pointer is moved into the hub. The move changes the owner, not the object's
    // address, so the SDKs may keep this reference.
    SdkHost& h = *host;
    auto ads = std::make_unique<SimAdsSdk>(world, h, settings);
    auto consent = std::make_unique<SimConsentSdk>(world, h, settings, saveDir);
    auto analytics = std::make_unique<SimAnalyticsSdk>(world, settings, saveDir);
    // The workers live inside the SDK objects, so these references also outlast the moves below.
    SimWorker& adsWorker = ads->worker();
    SimWorker& consentWorker = consent->worker();
    SimWorker& analyticsWorker = analytics->worker();
    SdkHub& hub = world.addSystem<SdkHub>(world, std::move(host), std::move(ads), std::move(consent), std::move(analytics));
    // This is the order in which each frame advances the workers: consent, analytics, then ads.
    hub.addWorker(consentWorker);
    hub.addWorker(analyticsWorker);
    hub.addWorker(adsWorker);
    return hub;
}

}  // namespace bw::sdk
