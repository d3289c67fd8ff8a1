#pragma once
// Sits in a level scene: when the scene starts, puts the chosen body
// texture and flag of the garage bus "SelectedBus" names (0, 1, 2 for
// Bus01, Bus02, Bus03) on that bus's shared body material, so the bus the
// player decorated drives with its decorations. The choices are the
// customization panels' selection keys ("Bus02SelectedTextureIndex",
// "Bus02SelectedFlagIndex"), item 0 when absent.
//
// What the scene gives, per bus: vehicleMaterial01..03 (the same body
// materials the garage changes), Bus01bodyTextures..Bus03bodyTextures and
// Bus01Flagtextures..Bus03Flagtextures, in the garage's order.
#include "platform/runtime/Script.h"
#include "platform/services/Assets.h"

#include <array>

namespace bw {

class LoadCustomization : public Script {
public:
    struct Bus {
        MaterialRef vehicleMaterial;
        List<TextureRef> bodyTextures;
        List<TextureRef> flagTextures;
    };
    std::array<Bus, 3> buses;

    // The material texture a bus's flag goes to.
    static constexpr const char* kFlagSlot = "_FlagTexture";

    void onStart() override;

    static void bind(Binder<LoadCustomization>& b);
};

}  // namespace bw
