#pragma once
// The garage on the real menu scene: the bus browser (6 s after the menu
// starts) and the customization panels, with a save prepared by the test.
#include "GameTestSupport.h"

#include "ads/RewardDispatch.h"
#include "garage/CustomizationController.h"
#include "garage/VehicleSelection.h"

#include <algorithm>
#include <map>
#include <string>

namespace bw::test {

class Garage : public GameWorld {
protected:
    // The menu with these saved integers, run until the bus browser has started.
    void open(const std::map<std::string, int>& saved = {}, bool withAds = false)
    {
        for (const auto& [key, value] : saved) store().setInt(key, value);
        boot(4096, withAds);
        load("MainMenu");
        run(6.1);
    }
    VehicleSelection& vs() { return script<VehicleSelection>(); }
    CustomizationController& cc() { return script<CustomizationController>(); }
    int cash() { return store().getInt("Total_Cash"); }
    static int logCount(const std::string& text)
    {
        const auto& lines = Log::get().lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; }));
    }
    // The name of the texture a material holds in a slot, or "" when none.
    static std::string textureIn(const MaterialRef& m, std::string_view slot = Material::mainSlot)
    {
        const TextureRef t = m->texture(slot);
        return t ? t->name : "";
    }
};

}  // namespace bw::test
