#pragma once
// The consent SDK: updating the consent information, the consent form and
// whether the gathered consent allows ad requests. Called from the main
// thread; callbacks arrive on the SDK's own thread (see AdsSdk.h).
#include <functional>
#include <optional>
#include <string>

namespace bw::sdk {

struct FormError {
    int code = 0;
    std::string message;
};

struct ConsentRequestParameters {
    bool underAgeOfConsent = false;
};

using ConsentCallback = std::function<void(std::optional<FormError> error)>;

class ConsentSdk {
public:
    virtual ~ConsentSdk() = default;
    // The callback runs once, with an error or none.
    virtual void updateConsentInfo(const ConsentRequestParameters& parameters, ConsentCallback done) = 0;
    // Shows the form when no consent is stored yet; the callback runs once,
    // after the form was dismissed or at once when none was needed.
    virtual void loadAndShowConsentFormIfRequired(ConsentCallback dismissed) = 0;
    // True when the gathered consent allows ad requests.
    virtual bool canRequestAds() const = 0;
};

}  // namespace bw::sdk
