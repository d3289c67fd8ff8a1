// Reading, checking and saving the volume settings.
#include "platform/audio/Volumes.h"

#include "platform/runtime/Log.h"
#include "platform/store/PreferenceStore.h"

#include <algorithm>
#include <variant>

namespace bw::sound {

const char* volumeKey(VolumeChannel channel)
{
    switch (channel) {
    case VolumeChannel::Master: return kMasterVolumeKey;
    case VolumeChannel::Effects: return kEffectsVolumeKey;
    case VolumeChannel::Music: return kMusicVolumeKey;
    }
    // Reached only by a value outside the enum.
    return kMasterVolumeKey;
}

void loadVolumes(Audio& audio, const PreferenceStore& store)
{
    for (const VolumeChannel channel : {VolumeChannel::Master, VolumeChannel::Effects, VolumeChannel::Music}) {
        const char* key = volumeKey(channel);
        int level = kDefaultVolume;
        // A missing key takes the default without a log line, as on a first run.
        if (const PreferenceStore::Value* saved = store.find(key)) {
            // Out-of-range values are replaced, not clamped: a saved -5 becomes 100, whereas
            // setVolume(-5) gives 0. The store itself is not corrected, so the line is logged
            // again at the next load.
            if (const int* n = std::get_if<int>(saved); n != nullptr && *n >= 0 && *n <= 100) {
                level = *n;
            } else if (n != nullptr) {
                log().errorf("Audio: {} holds {}, outside 0 to 100; using {}", key, *n, kDefaultVolume);
            } else {
                log().errorf("Audio: {} holds the text '{}', not a whole number 0 to 100; using {}", key,
                             std::get<std::string>(*saved), kDefaultVolume);
            }
        }
        audio.setLevel(channel, level);
    }
}

void setVolume(Audio& audio, PreferenceStore& store, VolumeChannel channel, int level)
{
    // Clamping before both uses keeps the applied and the saved level equal, and within what
    // loadVolumes accepts: 130 is applied and stored as 100.
    level = std::clamp(level, 0, 100);
    audio.setLevel(channel, level);
    store.setInt(volumeKey(channel), level);
}

}  // namespace bw::sound
