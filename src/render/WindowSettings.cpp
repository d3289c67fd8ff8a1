// Reading and writing the window's settings in the store.
#include "render/WindowSettings.h"

#include "platform/runtime/Log.h"
#include "platform/services/Quality.h"
#include "platform/store/PreferenceStore.h"

#include <fmt/format.h>

namespace bw::render {

namespace {

// The stored int in [low, high], else the fallback with one log line.
int storedInt(const PreferenceStore& store, const char* key, int low, int high, int fallback)
{
    const PreferenceStore::Value* value = store.find(key);
    // A missing key falls back silently; the log line below is for a value that is there but
    // unusable.
    if (value == nullptr) return fallback;
    // get_if gives null when the stored value is of another kind, so a string falls through to the
    // log. Both ends of the range are allowed.
    if (const int* i = std::get_if<int>(value); i != nullptr && *i >= low && *i <= high) return *i;
    const std::string shown = std::holds_alternative<int>(*value) ? std::to_string(std::get<int>(*value))
                                                                   : fmt::format("'{}'", std::get<std::string>(*value));
    Log::get().infof("{}: {} is not a whole number from {} to {}; using {}", key, shown, low, high, fallback);
    return fallback;
}

}  // namespace

WindowSettings WindowSettings::load(const PreferenceStore& store)
{
    WindowSettings s;
    // The fallback 0 lies below both minimums and so marks a size as absent. A stored width of
    // 1920 with no height gives h = 0, and size stays empty instead of being half set.
    const int w = storedInt(store, kWidth, 160, 7680, 0);
    const int h = storedInt(store, kHeight, 120, 4320, 0);
    if (w >= 160 && h >= 120) s.size = std::pair{w, h};
    s.fullscreen = storedInt(store, kFullscreen, 0, 1, 0) == 1;
    s.quality = storedInt(store, kQuality, -1, Quality::levelCount - 1, -1);
    s.antiAliasing = storedInt(store, kAntiAliasing, -1, 8, -1);
    // The range check alone lets 1, 3, 5, 6 and 7 through. A stored 6 passes storedInt, is caught
    // here by the last test and becomes -1.
    if (s.antiAliasing == 1 || s.antiAliasing == 3 || (s.antiAliasing > 4 && s.antiAliasing < 8)) {
        Log::get().infof("{}: {} is not -1, 0, 2, 4 or 8 samples; using -1", kAntiAliasing, s.antiAliasing);
        s.antiAliasing = -1;
    }
    s.masterVolume = storedInt(store, kMasterVolume, 0, 100, 100);
    s.effectsVolume = storedInt(store, kEffectsVolume, 0, 100, 100);
    s.musicVolume = storedInt(store, kMusicVolume, 0, 100, 100);
    s.keys.load(store);
    return s;
}

void WindowSettings::save(PreferenceStore& store) const
{
    // With no chosen size the two keys are left as they are in the store, not written as zeros.
    if (size) {
        store.setInt(kWidth, size->first);
        store.setInt(kHeight, size->second);
    }
    store.setInt(kFullscreen, fullscreen ? 1 : 0);
    store.setInt(kQuality, quality);
    store.setInt(kAntiAliasing, antiAliasing);
    store.setInt(kMasterVolume, masterVolume);
    store.setInt(kEffectsVolume, effectsVolume);
    store.setInt(kMusicVolume, musicVolume);
    keys.save(store);
}

}  // namespace bw::render
