#pragma once
// How the simulated SDKs behave. The app fills this from its command line
// (--ads fill|nofill|offline, --consent granted|denied|error).
#include <optional>
#include <string_view>

namespace bw::sdk {

enum class AdFill {
    Fill,     // every valid request fills
    NoFill,   // every request comes back without an ad ("No fill")
    Offline,  // every request fails with a network error
};

// What the simulated player answers on the consent form.
enum class ConsentAnswer { Granted, Denied, Error };

std::optional<AdFill> parseAdFill(std::string_view word);                // "fill", "nofill", "offline"
std::optional<ConsentAnswer> parseConsentAnswer(std::string_view word);  // "granted", "denied", "error"

struct SimulationSettings {
    AdFill ads = AdFill::Fill;
    ConsentAnswer consent = ConsentAnswer::Granted;
    // The analytics dependency check answers Available, or else Missing.
    bool analyticsAvailable = true;

    // Latencies, in simulated seconds (the engine's real-time clock).
    double initLatency = 0.3;       // ads SDK initialisation
    double loadLatency = 0.5;       // each ad load, banners included
    double showLatency = 0.1;       // a full-screen ad's show until it is on screen
    double consentLatency = 0.4;    // consent update, and the form's answer
    double analyticsLatency = 0.2;  // dependency check

    // Every Nth ad load (counted over all formats) fails with an internal
    // error; every Nth full-screen show fails to show. 0: never.
    int failEveryNthLoad = 0;
    int failEveryNthShow = 0;

    // A full-screen ad is watched to its end (reward, then close) this many
    // simulated seconds after it comes on screen, so headless runs earn
    // rewards. Negative: only watchCurrentAd / closeCurrentAd end it.
    double autoWatchSeconds = 5.0;
};

}  // namespace bw::sdk
