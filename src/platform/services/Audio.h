#pragma once
// The game's master volume, which every audio source is heard through.
#include "platform/runtime/EngineSystem.h"

namespace bw {

class Audio : public EngineSystem {
public:
    double volume() const { return volume_; }
    // 0 (silent) to 1. A value outside is clamped with one error line; a non-number is ignored with one.
    void setVolume(double volume);

private:
    double volume_ = 1;
};

Audio& audio();

}  // namespace bw
