#pragma once
// What the manager's full-screen formats share (internal to the ads module):
// the configured unit ids, the held ads, one load request and one set of
// full-screen events for every format.
#include "ads/AdsManager.h"
#include "platform/sdk/MainThread.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace bw::adsdetail {

inline bool emptyOrMissing(const std::optional<std::string>& id)
{
    return !id || id->empty();
}

// The configured id as the SDK takes it: a missing one is an empty text.
inline std::string unitOf(const std::optional<std::string>& id)
{
    return id.value_or(std::string());
}

// A load hands over a new ad: the one it replaces, if any, is destroyed.
template <typename Ad>
void store(std::shared_ptr<Ad>& field, std::shared_ptr<Ad> ad)
{
    if (field && field != ad) field->destroy();
    field = std::move(ad);
}

template <typename Ad>
void destroyHeld(std::shared_ptr<Ad>& field)
{
    if (field) field->destroy();
    field.reset();
}

// Asks the SDK for one ad of a format (load is the SDK's load call for it).
// On the main thread, a loaded ad goes to loaded(manager, ad) and a failed
// load to failed(error), which may be empty when no ad came back.
template <typename Ad, typename Loaded, typename Failed>
void requestAd(AdsManager& owner,
               void (sdk::AdsSdk::*load)(const std::string&, const sdk::AdRequest&, sdk::LoadCallback<Ad>),
               sdk::AdsSdk& ads, const std::string& unit, const sdk::AdRequest& request, Loaded loaded,
               Failed failed)
{
    (ads.*load)(unit, request,
                onMainThread<std::shared_ptr<Ad>, std::optional<sdk::AdError>>(
                    owner, [loaded, failed](AdsManager& m, std::shared_ptr<Ad> ad, std::optional<sdk::AdError> error) {
                        if (!ad || error) {
                            failed(error);
                            return;
                        }
                        loaded(m, std::move(ad));
                    }));
}

// The interstitial slots: their load operations and the delays of the first loads.
struct InterstitialSlotSpec {
    const char* loadOp;
    const char* customLoadOp;
    double delay;  // in tryToLoadAllInterstitials
};

inline constexpr std::array<InterstitialSlotSpec, AdsManager::kInterstitialSlots> kInterstitialTable{{
    {"loadInterstital0", "loadInterstitialAdCustom0", 0.5},
    {"loadInterstital1", "loadInterstitialAdCustom1", 1.0},
    {"loadInterstital2", "loadInterstitialAdCustom2", 1.5},
    {"loadInterstital3", "loadInterstitialAdCustom3", 2.0},
    {"loadInterstital4", "loadInterstitialAdCustom4", 2.5},
}};


// The load of a format held in one field (the rewarded video, the rewarded
// interstitial, the app-open ad): the held ad is destroyed, a new one asked
// for, and a loaded one stored with its events registered.
template <typename Ad, typename Failed>
void loadFormat(AdsManager& owner, std::shared_ptr<Ad> AdsManager::*held,
                void (sdk::AdsSdk::*load)(const std::string&, const sdk::AdRequest&, sdk::LoadCallback<Ad>),
                sdk::AdsSdk& ads, const std::string& unit, const sdk::AdRequest& request,
                void (AdsManager::*registerEvents)(const std::shared_ptr<Ad>&), Failed failed)
{
    destroyHeld(owner.*held);
    requestAd<Ad>(
        owner, load, ads, unit, request,
        [held, registerEvents](AdsManager& m, std::shared_ptr<Ad> ad) {
            store(m.*held, ad);
            (m.*registerEvents)(ad);
        },
        failed);
}

// A failed load that leaves the format empty, with nothing logged.
inline void nothingLogged(const std::optional<sdk::AdError>&) {}

// When the closed event reloads the format: before clearing the showing flag
// (the interstitial slots) or after it (the rewarded formats).
enum class ReloadWhen { BeforeClearing, AfterClearing };

// The events of an interstitial or rewarded format: the impression marks an
// ad showing; closing it clears the background flag and the showing flag and
// reloads the format.
template <typename Reload>
sdk::FullScreenEvents fullScreenEvents(AdsManager& owner, ReloadWhen when, Reload reload)
{
    sdk::FullScreenEvents events;
    events.impressionRecorded = onMainThread<>(owner, [](AdsManager& m) { m.isAdAlreadyShowing = true; });
    events.contentClosed = onMainThread<>(owner, [when, reload](AdsManager& m) {
        m.wentToBackground = false;
        if (when == ReloadWhen::BeforeClearing) reload(m);
        m.isAdAlreadyShowing = false;
        if (when == ReloadWhen::AfterClearing) reload(m);
    });
    return events;
}

}  // namespace bw::adsdetail
