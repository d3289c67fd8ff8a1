#pragma once
// What the scenes sound like. Once an output is opened, each frame brings
// OpenAL's sources in line with the world: every audio source that has
// played is an OpenAL source with its clip, positioned at its object and
// playing, paused or stopped as the source is; the enabled listener is where
// the scene is heard from, and the master volume (the scripts' 0 or 1 times
// the player's setting) is its gain. The driving loops follow the bus's
// speed and accelerator; the scene's emitters, the bus's own sounds (engine
// start and stop, the air brake), a click per button press and coins when
// the cash grows come from the sound table. A full-screen ad (frames held)
// and the app in the background pause everything, which resumes where it was.
//
// Without an output (a headless run without --audio-out) nothing of OpenAL
// is touched and no device is opened.
#include "platform/audio/ClipTable.h"
#include "platform/audio/SoundOutput.h"
#include "platform/runtime/World.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace bw {

class AudioSource;
class AudioListener;
class PreferenceStore;

namespace sound {

class Mixer : public EngineSystem {
public:
    using Sink = std::function<void(const std::int16_t* frames, std::size_t count)>;

    // tickSeconds: the device's clock per world step, what each frame's mix lasts.
    Mixer(World& world, PreferenceStore& store, std::filesystem::path soundsDir, ClipTable table, double tickSeconds);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The machine's audio device. Without one the game says so once in the
    // log and plays on silently (false).
    bool openDevice();
    // The loopback device: each tick's mix, stereo 16-bit at `rate`, goes to
    // sink. Throws AudioError when it cannot be made.
    void openLoopback(Sink sink, int rate = SoundOutput::kLoopbackRate);
    const SoundOutput* output() const { return output_.get(); }

    void endOfFrame() override;
    void heldTick() override;

    const ClipTable& table() const { return table_; }
    // Another table from the next frame on (a test hearing one sound alone).
    void setTable(ClipTable table);
    // OpenAL sources in use (the scene's sources that have played, emitters, one-shots).
    std::size_t voiceCount() const;
    // Processor time so far: mixing (the loopback's render, the work a device's
    // mixing thread does) and bringing the sources in line with the world;
    // and the seconds of sound mixed.
    struct Cost {
        double mixSeconds = 0, syncSeconds = 0, soundSeconds = 0;
    };
    const Cost& cost() const { return cost_; }

private:
    struct Voice {
        unsigned source = 0;
        ObjRef object;
        std::string clip;  // the clip its buffer holds
        int playCount = -1;
        bool seen = false;
        bool wasOn = false;  // emitters: the condition last frame
    };
    struct EngineState {
        double speed = 0;     // 0 at a standstill, 1 at the bus's top speed
        double throttle = 0;  // 0 to 1
    };

    void tick(bool held);
    void suspend();
    void resume();
    void refreshLists();
    void placeListener();
    void syncSource(const AudioSource& source, Voice& voice);
    void syncEmitters();
    void vehicleSounds();
    void cueSounds();
    void stopAll();
    void releaseVoice(Voice& voice);
    void render();

    bool ensureSource(Voice& voice);
    // The buffer of a clip name, loaded on first use; 0 (one log line per clip) when it cannot be had.
    unsigned buffer(const std::string& clip, const std::string& user);
    void applyMix(unsigned source, const ClipInfo& info, double volume, const GameObject* at);
    void playOnce(const std::string& clip, const GameObject* at);

    World& world_;
    PreferenceStore& store_;
    std::filesystem::path soundsDir_;
    ClipTable table_;
    double tickSeconds_;

    std::unique_ptr<SoundOutput> output_;
    Sink sink_;
    std::vector<std::int16_t> mixBuffer_;
    double framesOwed_ = 0;

    std::unordered_map<std::string, unsigned> buffers_;  // by file
    std::set<std::string, std::less<>> reported_;         // clips and files already logged as unusable
    std::unordered_map<const AudioSource*, Voice> voices_;
    std::vector<Voice> emitterVoices_;  // one per emitter of the scene
    std::vector<unsigned> shots_;
    std::vector<unsigned> suspended_;
    bool isSuspended_ = false;

    std::uint64_t listedVersion_ = ~0ull;
    std::string listedScene_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    const SceneSounds* sceneSounds_ = nullptr;
    std::vector<ObjRef> emitterObjects_;

    Cost cost_;
    EngineState engine_;
    ObjRef vehicle_;
    bool engineOn_ = false;
    bool brakeArmed_ = false;
    std::optional<unsigned long long> presses_;
    std::optional<int> cash_;
};

// The mixer a world's session installed, or null.
Mixer* mixerOf(World& world);

// Installs the mixer with the sound table of contentDir/sounds/clips.json and
// applies the saved volume settings. A table that cannot be read is logged
// once, and the game is silent.
Mixer& installAudio(World& world, PreferenceStore& store, const std::filesystem::path& contentDir, double tickSeconds);

}  // namespace sound
}  // namespace bw
