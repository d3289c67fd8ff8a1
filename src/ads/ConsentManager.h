#pragma once
// Gathers the player's advertising consent and, once ads may be requested,
// starts the ads manager's initialisation.
#include "platform/runtime/Script.h"
#include "platform/sdk/ConsentSdk.h"

#include <optional>

namespace bw {

class ConsentManager : public Script {
public:
    void onStart() override;
    // Asks the consent SDK to update the consent information.
    void FuncStart();
    // The update's answer: shows the form when needed, or logs the error.
    void OnConsentInfoUpdated(const std::optional<sdk::FormError>& error);

    static void bind(Binder<ConsentManager>& b);

private:
    void onFormDismissed(const std::optional<sdk::FormError>& error);
};

}  // namespace bw
