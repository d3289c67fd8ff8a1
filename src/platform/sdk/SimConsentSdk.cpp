// The simulated consent flow: the stored answer, the form and the simulated
// player's reply.
#include "platform/sdk/SimConsentSdk.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/World.h"

#include <nlohmann/json.hpp>


namespace bw::sdk {

namespace {
// The stored answer is a few bytes; anything far larger is not one.
constexpr std::size_t kMaxConsentBytes = 64u << 10;

// Every failure maps to None, which makes the form due again instead of guessing an answer.
SimConsentSdk::Stored readStored(const std::filesystem::path& file)
{
    std::error_code ec;
    // No file is the normal first run, so it is not logged.
    if (!std::filesystem::exists(file, ec)) return SimConsentSdk::Stored::None;
    std::string text;
    try {
        text = readRegularFile(file, kMaxConsentBytes);
    } catch (const FileReadError& e) {
        log().errorf("Consent: {}; asking again", e.what());
        return SimConsentSdk::Stored::None;
    }
    // With exceptions off, malformed text gives a discarded value, which fails the is_object test
    // below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    // The type is checked first because get would throw on a value such as {"consent":true}.
    if (j.is_object() && j.contains("consent") && j["consent"].is_string()) {
        const std::string v = j["consent"].get<std::string>();
        if (v == "granted") return SimConsentSdk::Stored::Granted;
        if (v == "denied") return SimConsentSdk::Stored::Denied;
    }
    return SimConsentSdk::Stored::None;  // unreadable: ask again
}
}  // namespace

SimConsentSdk::SimConsentSdk(World& world, SdkHost& host, const SimulationSettings& settings,
                             std::filesystem::path saveDir)
    : world_(world), host_(host), settings_(settings), file_(consentFile(saveDir)), stored_(readStored(file_))
{
}

std::filesystem::path SimConsentSdk::consentFile(const std::filesystem::path& saveDir)
{
    return saveDir / "consent.json";
}

double SimConsentSdk::now() const
{
    return world_.time().deviceTime();
}

void SimConsentSdk::updateConsentInfo(const ConsentRequestParameters&, ConsentCallback done)
{
    // Sampled at the call, on the calling thread; losing the network during the latency does not
    // change the outcome.
    const bool online = host_.networkReachable();
    worker_.at(now() + settings_.consentLatency, [this, online, done = std::move(done)] {
        // A failed update leaves infoUpdated_ as it was, so an earlier success still counts.
        if (!online) {
            done(FormError{2, "Consent information could not be updated: the network is unreachable"});
            return;
        }
        {
            // Released before done runs, so the callback may call canRequestAds without locking
            // the same mutex twice.
            std::lock_guard lock(mutex_);
            infoUpdated_ = true;
        }
        done(std::nullopt);
    });
}

void SimConsentSdk::loadAndShowConsentFormIfRequired(ConsentCallback dismissed)
{
    std::unique_lock lock(mutex_);
    // Tested before infoUpdated_: a stored answer, granted or denied, needs no update first.
    if (stored_ != Stored::None) {
        lock.unlock();
        // Even an immediate answer goes through the worker, so dismissed never runs inside this
        // call.
        worker_.at(now(), [done = std::move(dismissed)] { done(std::nullopt); });
        return;
    }
    if (!infoUpdated_) {
        lock.unlock();
        worker_.at(now(), [done = std::move(dismissed)] {
            done(FormError{1, "The consent form cannot be shown before the consent information is updated"});
        });
        return;
    }
    // Counted when the form is requested, so one that then fails with ConsentAnswer::Error is
    // included.
    ++formsShown_;
    lock.unlock();
    worker_.at(now() + settings_.consentLatency, [this, done = std::move(dismissed)] {
        switch (settings_.consent) {
        // Nothing is stored on this path, so a later call tries the form again.
        case ConsentAnswer::Error: done(FormError{3, "The consent form could not be loaded"}); return;
        case ConsentAnswer::Granted: store(Stored::Granted); break;
        case ConsentAnswer::Denied: store(Stored::Denied); break;
        }
        // A denial is also a completed form and carries no error; canRequestAds tells the two
        // apart.
        done(std::nullopt);
    });
}

// Called from the form's job with mutex_ free. Memory is updated before the file, so canRequestAds
// has the new answer by the time dismissed runs, even if the write fails.
void SimConsentSdk::store(Stored consent)
{
    {
        std::lock_guard lock(mutex_);
        stored_ = consent;
    }
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    try {
        // The two words must match those readStored accepts, or the next run would ask again.
        writeFileReplacing(file_, nlohmann::json{{"consent", consent == Stored::Granted ? "granted" : "denied"}}.dump() + '\n');
    } catch (const FileWriteError& e) {
        log().errorf("Consent: cannot save the answer: {}; it holds for this run only", e.what());
    }
}

bool SimConsentSdk::canRequestAds() const
{
    std::lock_guard lock(mutex_);
    // False both for a denial and while no answer exists.
    return stored_ == Stored::Granted;
}

SimConsentSdk::Stored SimConsentSdk::stored() const
{
    // The form's job writes stored_ from the worker, so reads need the lock.
    std::lock_guard lock(mutex_);
    return stored_;
}

int SimConsentSdk::formsShown() const
{
    std::lock_guard lock(mutex_);
    return formsShown_;
}

}  // namespace bw::sdk
