#pragma once
// The window's own settings, kept in the save under busway.* keys and
// applied at start: the window's size and full screen, the graphics quality
// the player chose (else the game's choice from the device's memory) and its
// multisampling, the three volumes (which the sound reads) and the key
// bindings. A stored value
// of the wrong kind or out of range falls back to its default with one log
// line naming the key and the value.
#include "platform/audio/Volumes.h"
#include "render/WindowKeys.h"

#include <optional>

namespace bw {
class PreferenceStore;
}

namespace bw::render {

struct WindowSettings {
    static constexpr const char* kWidth = "busway.window.width";
    static constexpr const char* kHeight = "busway.window.height";
    static constexpr const char* kFullscreen = "busway.window.fullscreen";
    static constexpr const char* kQuality = "busway.graphics.quality";
    static constexpr const char* kAntiAliasing = "busway.graphics.antialiasing";
    // The mixer's own keys: the sliders write what the mixer reads.
    static constexpr const char* kMasterVolume = sound::kMasterVolumeKey;
    static constexpr const char* kEffectsVolume = sound::kEffectsVolumeKey;
    static constexpr const char* kMusicVolume = sound::kMusicVolumeKey;

    // A size the player chose; none until they do (the command line's or the default then).
    std::optional<std::pair<int, int>> size;
    bool fullscreen = false;
    int quality = -1;  // -1: the game's own choice; else the quality level
    // Multisampling's samples: -1 the quality's on a hardware GL, none on a software one; else 0, 2, 4 or 8.
    int antiAliasing = -1;
    int masterVolume = 100, effectsVolume = 100, musicVolume = 100;  // 0 to 100
    KeyBindings keys;

    static WindowSettings load(const PreferenceStore& store);
    void save(PreferenceStore& store) const;
};

}  // namespace bw::render
