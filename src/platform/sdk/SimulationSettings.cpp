// Reading the simulation's command-line words (ad fill, consent answer).
#include "platform/sdk/SimulationSettings.h"

namespace bw::sdk {

// Turns command-line words into settings by exact, case-sensitive match; any other word, "Fill"
// included, gives nullopt, so the caller can tell a bad word from a valid choice.
std::optional<AdFill> parseAdFill(std::string_view word)
{
    if (word == "fill") return AdFill::Fill;
    if (word == "nofill") return AdFill::NoFill;
    if (word == "offline") return AdFill::Offline;
    return std::nullopt;
}

std::optional<ConsentAnswer> parseConsentAnswer(std::string_view word)
{
    if (word == "granted") return ConsentAnswer::Granted;
    if (word == "denied") return ConsentAnswer::Denied;
    if (word == "error") return ConsentAnswer::Error;
    return std::nullopt;
}

}  // namespace bw::sdk
