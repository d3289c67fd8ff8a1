#pragma once
// The game's master volume, which every audio source is heard through, the
// player's volume settings, and the sounds of the engine's own (a button's
// click) that the mixer plays.
#include "platform/runtime/EngineSystem.h"

namespace bw {

// The player's three volume settings, each 0 to 100.
enum class VolumeChannel { Master, Effects, Music };

class Audio : public EngineSystem {
public:
    double volume() const { return volume_; }
    // 0 (silent) to 1. A value outside is clamped with one error line; a non-number is ignored with one.
    void setVolume(double volume);

    // A setting 0 to 100 (100 unless set); a value outside is clamped.
    int level(VolumeChannel channel) const { return levels_[static_cast<int>(channel)]; }
    void setLevel(VolumeChannel channel, int level);

    // A button was pressed: the mixer plays its click.
    void notePress() { ++presses_; }
    unsigned long long presses() const { return presses_; }

private:
    double volume_ = 1;
    int levels_[3] = {100, 100, 100};
    unsigned long long presses_ = 0;
};

}  // namespace bw
