// Setting up a game session (services, script types, store, first scene) and
// stepping its frames.
#include "app/GameSession.h"

#include "ads/RegisterAds.h"
#include "app/FrontEnd.h"
#include "city/RegisterCity.h"
#include "core/RegisterCore.h"
#include "menu/RegisterMenu.h"
#include "meta/RegisterMeta.h"
#include "minibus/RegisterMiniBus.h"
#include "effects/RegisterEffects.h"
#include "garage/RegisterGarage.h"
#include "meta/SevenDayRewards.h"
#include "platform/audio/Mixer.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/SessionReset.h"
#include "platform/sdk/SdkHub.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/services/Services.h"
#include "platform/ui/UiTypes.h"

namespace bw {

namespace {

// Used both when boot builds the service options and by setNetwork, so a setting means the same at
// the start and in mid-run.
NetworkReachability reachability(NetworkSetting network)
{
    switch (network) {
    case NetworkSetting::None: return NetworkReachability::NotReachable;
    case NetworkSetting::Mobile: return NetworkReachability::ReachableViaCarrierDataNetwork;
    case NetworkSetting::Wifi: return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    // Reached only by a value outside the three enumerators, which then counts as a local network.
    return NetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace

// Runs in the constructor, before boot can load a scene that names these classes. A process that
// makes several sessions runs it once for each, so every registration must bear being repeated.
void registerGameTypes()
{
    registerServiceTypes();
    registerUiTypes();
    registerAdsTypes();
    registerVehicleTypes();
    registerCoreScripts();
    registerMenuScripts();
    registerCityScripts();
    registerMiniBusScripts();
    registerMetaScripts();
    registerSevenDayRewards();
    registerEffectScripts();
    registerGarageScripts();
}

// The clock's callback holds a raw pointer to the world, so world_ must be declared before clock_
// in the class: members are built in that order, whatever order is written here.
GameSession::GameSession(const std::filesystem::path& saveDir, std::optional<WallClock::TimePoint> clockStart)
    : store_(PreferenceStore::open(saveDir)),
      saveDir_(saveDir),
      world_(std::make_unique<World>()),
      clock_(clockStart.value_or(WallClock::Clock::now()), [world = world_.get()] { return world->time().deviceTime(); })
{
    store_->commitAtFrameEndsOf(*world_);
    WallClock::setCurrent(&clock_);
    try {
        registerGameTypes();
        // A fresh process starts its process-wide state clear; so does each in-process run.
        SessionReset::resetAll();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the global pointer is cleared
        // here; otherwise it would go on pointing at the clock_ member that is about to be
        // destroyed.
        releaseGlobals();
        throw;
    }
}

// Parts not set here keep their defaults: input, physics, audio and the first scene are on, and
// SDK files go to the save folder. Once the delegated constructor has returned, the object counts
// as built, which is why a throw from boot still runs the destructor.
GameSession::GameSession(const AppOptions& options) : GameSession(options.saveDir, options.clockStart)
{
    // Links go to the desktop's browser only in a windowed run on a display;
    // everywhere else they are recorded and logged.
    SessionParts parts;
    parts.services = ServiceOptions{options.memoryMB, reachability(options.network), options.contentDir,
                                    /*headless=*/!options.openLinks};
    parts.sdk = options.sdk;
    boot(parts);  // what it throws ends the session through its destructor
}

void GameSession::boot(const SessionParts& parts)
{
    installServices(*world_, parts.services);
    if (parts.input) installInput(*world_);
    if (parts.sdk) sdk::installSdks(*world_, *parts.sdk, parts.sdkDir.empty() ? saveDir_ : parts.sdkDir);
    if (parts.physics) installPhysics(*world_);
    if (parts.audio) sound::installAudio(*world_, *store_, parts.services.contentDir, kFrameSeconds);
    // Added even when no first scene is wanted, because scenes() dereferences this pointer, which
    // is null until boot gets here.
    scenes_ = &world_->addSystem<SceneManager>(
        *world_, parts.scenesDir.empty() ? parts.services.contentDir : parts.scenesDir);
    if (parts.firstScene) scenes_->loadFirstScene();
}

void GameSession::releaseGlobals()
{
    WallClock::setCurrent(nullptr);
}

// The order matters: objects are destroyed while the store and the global clock still exist, and
// the store is flushed and committed by hand afterwards because no further frame end will do it.
GameSession::~GameSession()
{
    frontEnd_.reset();
    // Every object goes with its onDestroy, so scripts may save on the way out.
    for (const ObjRef root : world_->roots()) world_->destroyImmediate(root);
    world_.reset();
    store_->flush();
    store_->commitFrame();
    releaseGlobals();
}

void GameSession::step()
{
    world_->step(kFrameSeconds);
    if (frontEnd_) frontEnd_->frameDone();
}

void GameSession::setFrontEnd(std::unique_ptr<FrontEnd> frontEnd)
{
    frontEnd_ = std::move(frontEnd);
}

bool GameSession::quitRequested() const
{
    return world_->system<Application>()->quitRequested();
}

void GameSession::setMemoryMB(int mb)
{
    world_->system<Device>()->setMemoryMB(mb);
}

void GameSession::setNetwork(NetworkSetting network)
{
    world_->system<Device>()->setNetwork(reachability(network));
}

void GameSession::setAppPaused(bool paused)
{
    world_->system<Application>()->pause(paused);
}

double GameSession::volume() const
{
    return world_->system<Audio>()->volume();
}

}  // namespace bw
