#pragma once
// The player's volume settings (master, effects, music), saved as whole
// numbers 0 to 100 under the project's own keys and applied at start.
#include "platform/services/Audio.h"

namespace bw {

class PreferenceStore;

namespace sound {

inline constexpr const char* kMasterVolumeKey = "busway.volume.master";
inline constexpr const char* kEffectsVolumeKey = "busway.volume.effects";
inline constexpr const char* kMusicVolumeKey = "busway.volume.music";
inline constexpr int kDefaultVolume = 100;

const char* volumeKey(VolumeChannel channel);

// Reads the three settings into audio. A saved value that is not a whole
// number 0 to 100 is logged once (naming the key and the value) and 100 is used.
void loadVolumes(Audio& audio, const PreferenceStore& store);

// What a settings screen calls: saves the setting (clamped to 0..100) and
// applies it from the next frame's mix.
void setVolume(Audio& audio, PreferenceStore& store, VolumeChannel channel, int level);

}  // namespace sound
}  // namespace bw
