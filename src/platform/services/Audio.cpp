// Setting the master volume, refusing values that are not numbers.
#include "platform/services/Audio.h"

#include "platform/services/ServiceLookup.h"

#include <algorithm>
#include <cmath>

namespace bw {

// Keeps the master volume within 0 to 1, which AudioSource::effectiveVolume relies on when it
// multiplies by it.
void Audio::setVolume(double volume)
{
    // NaN compares false with both bounds, so the range check below would let it through.
    if (std::isnan(volume)) {
        log().error("Audio: volume NaN is not a number; the volume stays as it is");
        return;
    }
    if (volume < 0 || volume > 1) {
        const double clamped = std::clamp(volume, 0.0, 1.0);
        log().errorf("Audio: volume {} is outside 0 to 1; using {}", volume, clamped);
        volume = clamped;
    }
    volume_ = volume;
}

Audio& audio()
{
    return currentService<Audio>("Audio");
}

}  // namespace bw
