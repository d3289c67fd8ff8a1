// The consent start-up: gathers consent, then starts the ads manager.
#include "ads/ConsentManager.h"

#include "ads/AdsManager.h"
#include "platform/sdk/MainThread.h"
#include "platform/sdk/SdkHub.h"

namespace bw {

void ConsentManager::onStart()
{
    // Runs FuncStart by its bound name half a second after start, so the string must match the one
    // in bind.
    invoke("FuncStart", 0.5);
}

void ConsentManager::FuncStart()
{
    sdk::ConsentRequestParameters parameters;
    parameters.underAgeOfConsent = false;
    sdk::SdkHub::consent(world()).updateConsentInfo(
        parameters, onMainThread<std::optional<sdk::FormError>>(
                        *this, [](ConsentManager& c, const std::optional<sdk::FormError>& e) { c.OnConsentInfoUpdated(e); }));
}

void ConsentManager::OnConsentInfoUpdated(const std::optional<sdk::FormError>& error)
{
    // An error ends the chain here: no form is shown, the ads are not initialised, and only
    // another call to FuncStart begins again.
    if (error) {
        Log::get().error(error->message);
        return;
    }
    sdk::SdkHub::consent(world()).loadAndShowConsentFormIfRequired(onMainThread<std::optional<sdk::FormError>>(
        *this, [](ConsentManager& c, const std::optional<sdk::FormError>& e) { c.onFormDismissed(e); }));
}

void ConsentManager::onFormDismissed(const std::optional<sdk::FormError>& error)
{
    if (error) {
        Log::get().error(error->message);
        return;
    }
    // A form that ended without an error is not enough; the SDK must also allow ad requests,
    // otherwise the chain stops without a log entry.
    if (!sdk::SdkHub::consent(world()).canRequestAds()) return;
    // The manager has to exist by now, as this call is not repeated later. Running the consent
    // steps twice does not load the ads twice, because InitializeAds ignores calls after the first
    // that passed its gate.
    if (AdsManager::instance != nullptr)
        AdsManager::instance->InitializeAds();
    else
        Log::get().error("AdsManager instance is null. Initialize AdsManager before using it.");
}

void ConsentManager::bind(Binder<ConsentManager>& b)
{
    b.op("FuncStart", &ConsentManager::FuncStart);
}

}  // namespace bw
