#pragma once
// Per-bus decoration records and their application: a purchase flag and,
// per decoration type, the name of the chosen texture, and the operation
// that puts those textures on a bus object's renderer. A service for
// buttons and other scripts; nothing calls it by itself.
//
// Saved keys: "BusPurchased_"+n (1 bought, 0 not) and "Bus_"+n+"_"+type
// (a texture name, "default" when absent), n a bus id (0 or more), type one
// of "paint", "flag", "pattern", "numberPlate". Names are looked up under
// "Textures/" through the asset service, which refuses a name that would
// leave the content folder. Both save operations flush the store.
//
// What the scene gives: buses, the bus objects by id, each carrying a
// MeshRenderer.
#include "platform/runtime/Script.h"

#include <string>

namespace bw {

class BusCustomizationManager : public Script {
public:
    ObjList buses;

    void SaveBusPurchase(int busId, bool isPurchased);
    bool IsBusPurchased(int busId) const;
    void SaveBusCustomization(int busId, const std::string& customizationType, const std::string& selectedTexture);
    std::string LoadBusCustomization(int busId, const std::string& customizationType) const;
    // The four stored textures on the object's renderer, in a material of its own.
    void ApplyBusCustomization(int busId, ObjRef busObject);
    void LoadPurchasedBus(int busId, ObjRef busObject);
    void PurchaseBus(int busId);
    void BuyCustomization(int busId, const std::string& customizationType, const std::string& selectedTexture);
    void CustomizeBus(int busId);
    void LoadAllBuses();
    void OnNextSceneLoaded();

    static void bind(Binder<BusCustomizationManager>& b);

private:
    // The writes and their flush; a bus id below 0 throws.
    void savePurchase(int busId, bool isPurchased) const;
    void saveCustomization(int busId, const std::string& customizationType, const std::string& selectedTexture) const;
};

}  // namespace bw
