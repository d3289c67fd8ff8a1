// Puts the garage's chosen body texture and flag on the bus a level drives.
#include "garage/LoadCustomization.h"

#include "core/SaveKeys.h"
#include "garage/CustomizationController.h"
#include "platform/runtime/FailureEndsStep.h"

#include <string>

namespace bw {

void LoadCustomization::bind(Binder<LoadCustomization>& b)
{
    for (int n = 0; n < 3; ++n) {
        const std::string bus = "Bus0" + std::to_string(n + 1);
        b.fieldVia("vehicleMaterial0" + std::to_string(n + 1),
                               [n](auto& l) -> auto& { return l.buses[n].vehicleMaterial; })
            .required();
        b.fieldVia(bus + "bodyTextures", [n](auto& l) -> auto& { return l.buses[n].bodyTextures; })
            .minCount(1);
        b.fieldVia(bus + "Flagtextures", [n](auto& l) -> auto& { return l.buses[n].flagTextures; })
            .minCount(1);
    }
}

void LoadCustomization::onStart()
{
    // A stored index beyond a list ends this silently, with what was set kept.
    failureEndsStepSilently([&] {
        const int n = prefs().getInt(keys::SelectedBus);
        if (n < 0 || n > 2) return;
        const int t = prefs().getInt(decorationKeys(n, DecorationKind::Body).selection);
        const int f = prefs().getInt(decorationKeys(n, DecorationKind::Flag).selection);
        Bus& bus = buses[n];
        bus.vehicleMaterial->setMainTexture(bus.bodyTextures[t]);
        bus.vehicleMaterial->setTexture(kFlagSlot, bus.flagTextures[f]);
    });
}

}  // namespace bw
