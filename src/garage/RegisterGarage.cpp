// The garage's scripts in the type registry, and its reward dispatch steps.
#include "garage/RegisterGarage.h"

#include "garage/BusCustomizationManager.h"
#include "garage/CustomizationController.h"
#include "garage/GarageRewards.h"
#include "garage/LoadCustomization.h"
#include "garage/UnifiedCustomizationManager.h"
#include "garage/VehicleSelection.h"
#include "platform/runtime/SessionReset.h"

namespace bw {

void registerGarageScripts()
{
    // Once only: wired button calls point into the binding tables.
    static const bool registered = [] {
        auto& r = TypeRegistry::get();
        r.add<VehicleSelection>("VehicleSelection");
        r.add<CustomizationController>("CustomizationController");
        SessionReset::add("garage screens' instances", &resetGarageStatics);
        r.add<LoadCustomization>("LoadCustomization");
        r.add<BusCustomization>("BusCustomization");
        r.add<UnifiedCustomizationManager>("UnifiedCustomizationManager");
        r.add<BusCustomizationManager>("BusCustomizationManager");
        return true;
    }();
    (void)registered;
    // Every time: a test may have emptied the dispatch.
    registerGarageRewards();
}

void resetGarageStatics()
{
    VehicleSelection::instance = {};
    CustomizationController::instance = {};
    UnifiedCustomizationManager::instance = {};
}

}  // namespace bw
