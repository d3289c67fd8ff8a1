#pragma once
// A simulated consent SDK. The gathered consent is kept in
// saveDir/consent.json; the form is shown only while none is stored, and
// the simulated player answers it as SimulationSettings::consent says
// (granted, denied, or the form fails). The consent update fails when the
// host reports no network. Callbacks come from the worker thread.
#include "platform/sdk/ConsentSdk.h"
#include "platform/sdk/SdkHost.h"
#include "platform/sdk/SimWorker.h"
#include "platform/sdk/SimulationSettings.h"

#include <filesystem>
#include <mutex>

namespace bw {
class World;
}

namespace bw::sdk {

class SimConsentSdk final : public ConsentSdk {
public:
    enum class Stored { None, Granted, Denied };

    SimConsentSdk(World& world, SdkHost& host, const SimulationSettings& settings, std::filesystem::path saveDir);

    void updateConsentInfo(const ConsentRequestParameters& parameters, ConsentCallback done) override;
    void loadAndShowConsentFormIfRequired(ConsentCallback dismissed) override;
    bool canRequestAds() const override;

    // saveDir/consent.json
    static std::filesystem::path consentFile(const std::filesystem::path& saveDir);
    Stored stored() const;
    int formsShown() const;
    SimWorker& worker() { return worker_; }

private:
    double now() const;
    void store(Stored consent);

    World& world_;
    SdkHost& host_;
    const SimulationSettings settings_;
    const std::filesystem::path file_;

    mutable std::mutex mutex_;
    Stored stored_ = Stored::None;
    bool infoUpdated_ = false;
    int formsShown_ = 0;

    SimWorker worker_;
};

}  // namespace bw::sdk
