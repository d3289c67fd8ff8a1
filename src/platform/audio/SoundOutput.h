#pragma once
// Where the mix goes: the machine's audio device, or OpenAL Soft's loopback
// device, which mixes into the caller's buffer on demand (a headless run's
// --audio-out, and the tests that measure what a player would hear). Each
// opens one device with one context and makes it current.
#include <cstdint>
#include <memory>
#include <string>

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace bw::sound {

class SoundOutput {
public:
    static constexpr int kLoopbackRate = 48000;

    // The default device; null, with the reason in `why`, when none can be opened.
    static std::unique_ptr<SoundOutput> openDevice(std::string& why);
    // A stereo 16-bit loopback device at `rate`; null, with the reason, when it cannot be made.
    static std::unique_ptr<SoundOutput> openLoopback(int rate, std::string& why);

    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    bool loopback() const { return loopback_; }
    int rate() const { return rate_; }
    std::string deviceName() const;
    // The sources' resampler: the 11-point sinc filter where the library has
    // it (no images of the 22 kHz clips above 11 kHz), else -1 for its default.
    int resampler() const { return resampler_; }
    // Loopback only: mixes the next `frames` stereo frames into out (2 * frames samples).
    void render(std::int16_t* out, int frames);

private:
    SoundOutput(ALCdevice_struct* device, ALCcontext_struct* context, bool loopback, int rate);

    ALCdevice_struct* device_;
    ALCcontext_struct* context_;
    bool loopback_;
    int rate_;
    void (*renderSamples_)(ALCdevice_struct*, void*, int) = nullptr;
    int resampler_ = -1;
};

}  // namespace bw::sound
