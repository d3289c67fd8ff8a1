// The per-bus decoration records: saving and loading them under each bus's
// keys, and putting the chosen textures on the bus's own material.
#include "garage/BusCustomizationManager.h"

#include "core/SaveKeys.h"
#include "core/SceneAccess.h"
#include "platform/runtime/FailureEndsStep.h"
#include "platform/services/MeshRenderer.h"

#include <array>

namespace bw {

namespace {

// Each decoration type, the material texture it fills, and whether a stored
// name puts it on: the paint skips "default", the others only an empty name.
struct DecorationType {
    const char* type;
    std::string_view slot;
    const char* skippedName;
};
constexpr std::array<DecorationType, 4> kTypes{{
    {"paint", Material::mainSlot, "default"},  // the main texture
    {"flag", "_FlagTex", ""},
    {"pattern", "_PatternTex", ""},
    {"numberPlate", "_NumberPlateTex", ""},
}};

constexpr const char* kDefaultName = "default";

std::string purchaseKey(int busId)
{
    return prefKey("BusPurchased_", busId);  // a negative id throws: there is no such bus
}

std::string customizationKey(int busId, const std::string& type)
{
    return prefKey("Bus_", busId, "_", type);
}

}  // namespace

void BusCustomizationManager::bind(Binder<BusCustomizationManager>& b)
{
    using M = BusCustomizationManager;
    b.field("buses", &M::buses);
    // The operations a button can call: one id or none.
    b.op("PurchaseBus", &M::PurchaseBus).op("CustomizeBus", &M::CustomizeBus).op("LoadAllBuses", &M::LoadAllBuses)
        .op("OnNextSceneLoaded", &M::OnNextSceneLoaded);
}

void BusCustomizationManager::SaveBusPurchase(int busId, bool isPurchased)
{
    failureEndsStepSilently([&] { savePurchase(busId, isPurchased); });
}

void BusCustomizationManager::savePurchase(int busId, bool isPurchased) const
{
    prefs().setInt(purchaseKey(busId), isPurchased ? 1 : 0);
    prefs().flush();
}

bool BusCustomizationManager::IsBusPurchased(int busId) const
{
    return busId >= 0 && prefs().getInt(purchaseKey(busId)) == 1;
}

void BusCustomizationManager::SaveBusCustomization(int busId, const std::string& customizationType,
                                                   const std::string& selectedTexture)
{
    failureEndsStepSilently([&] { saveCustomization(busId, customizationType, selectedTexture); });
}

void BusCustomizationManager::saveCustomization(int busId, const std::string& customizationType,
                                                const std::string& selectedTexture) const
{
    prefs().setString(customizationKey(busId, customizationType), selectedTexture);
    prefs().flush();
}

std::string BusCustomizationManager::LoadBusCustomization(int busId, const std::string& customizationType) const
{
    if (busId < 0) return kDefaultName;
    return prefs().getString(customizationKey(busId, customizationType), kDefaultName);
}

void BusCustomizationManager::ApplyBusCustomization(int busId, ObjRef busObject)
{
    failureEndsStepSilently([&] {
        std::array<std::string, kTypes.size()> names;
        for (std::size_t t = 0; t < kTypes.size(); ++t) names[t] = LoadBusCustomization(busId, kTypes[t].type);
        Material& material = *componentOf<MeshRenderer>(busObject, "MeshRenderer").ownMaterial();
        for (std::size_t t = 0; t < kTypes.size(); ++t) {
            if (names[t] == kTypes[t].skippedName) continue;
            // A name with no texture, or one the asset service refuses, leaves the slot empty.
            material.setTexture(kTypes[t].slot, assets().loadTexture("Textures/" + names[t]));
        }
    });
}

void BusCustomizationManager::LoadPurchasedBus(int busId, ObjRef busObject)
{
    if (IsBusPurchased(busId))
        ApplyBusCustomization(busId, busObject);
    else
        log().info("Bus not purchased, cannot load.");
}

void BusCustomizationManager::PurchaseBus(int busId)
{
    // No note of a purchase that could not be saved (an id below 0).
    failureEndsStepSilently([&] {
        savePurchase(busId, true);
        log().info("Bus " + std::to_string(busId) + " purchased.");
    });
}

void BusCustomizationManager::BuyCustomization(int busId, const std::string& customizationType,
                                               const std::string& selectedTexture)
{
    failureEndsStepSilently([&] {
        saveCustomization(busId, customizationType, selectedTexture);
        log().info(customizationType + " for Bus " + std::to_string(busId) + " purchased.");
    });
}

void BusCustomizationManager::CustomizeBus(int busId)
{
    failureEndsStepSilently([&] { ApplyBusCustomization(busId, buses[busId]); });
}

void BusCustomizationManager::LoadAllBuses()
{
    failureEndsStepSilently([&] {
        for (int n = 0; n < buses.length(); ++n) LoadPurchasedBus(n, buses[n]);
    });
}

void BusCustomizationManager::OnNextSceneLoaded()
{
    failureEndsStepSilently([&] {
        const int n = prefs().getInt(keys::SelectedBus);
        LoadPurchasedBus(n, buses[n]);
    });
}

}  // namespace bw
