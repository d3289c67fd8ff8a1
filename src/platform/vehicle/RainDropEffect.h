#pragma once
// Raindrops running down the lens of the driving camera (on the camera's
// object). Enabling starts the rain on the lens: drops appear at random
// places, the bigger ones slide down, each fades after its lifetime, and
// the effect as a whole fades in over fadeTime. Disabling clears the lens at
// once. The renderer draws drops(), in screen units (0 to 1 across and
// down), scaled by strength(). The drops follow from `seed` and game time
// alone, so runs repeat exactly.
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"

#include <cstdint>
#include <vector>

namespace bw {

class RainDropEffect : public Component {
public:
    struct Drop {
        double x, y;    // centre on the screen
        double radius;  // share of the screen height
        double age, life;
        double slide;   // screen heights per second it runs down
    };

    double dropsPerSecond = 14;
    double minSize = 0.01;
    double maxSize = 0.035;
    double lifetime = 2.5;     // seconds a drop lasts, on average
    double slideSpeed = 0.08;  // screen heights per second, for the biggest drops
    double fadeTime = 1.0;
    int maxDrops = 60;
    int seed = 7;

    const std::vector<Drop>& drops() const { return drops_; }
    // 0 when off, rising to 1 over fadeTime once enabled.
    double strength() const { return strength_; }

    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

    static void bind(Binder<RainDropEffect>& b);

private:
    double random();

    std::vector<Drop> drops_;
    double strength_ = 0;
    double spawn_ = 0;
    std::uint64_t state_ = 0;
};

}  // namespace bw
