// Opening OpenAL Soft's devices and contexts, the library loaded on the way.
#include "platform/audio/SoundOutput.h"

#include "platform/audio/AlLibrary.h"

#include <AL/alext.h>

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <string_view>

namespace bw::sound {

namespace {

// While a device is looked for, the sound systems tried on the way (ALSA
// without a card, a sound server that is not running) write their own
// complaints to stderr; they are dropped, and the game's one log line says
// what came of it.
class QuietStderr {
public:
    // Flushes first so that text already buffered still reaches the real stderr. Descriptor 2 is
    // then pointed at /dev/null for the whole process, so other threads' stderr output is dropped
    // too while this object lives.
    QuietStderr()
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirects only when the old descriptor was saved, since otherwise nothing could bring
        // stderr back.
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr()
    {
        // Pushes out what was buffered during the quiet spell while descriptor 2 still leads to
        // /dev/null; flushed later, it would show up on the restored stderr.
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    // A copy would hold the same saved descriptor and close it twice.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// On failure the context is destroyed again and `why` is filled in, but the device stays open:
// closing it is the caller's job. The distance model is set last because it is state of the
// current context.
ALCcontext* makeCurrentContext(ALCdevice* device, const ALCint* attributes, std::string& why)
{
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr) {
        why = fmt::format("no context on the device (error {:#x})", alcGetError(device));
        return nullptr;
    }
    if (alcMakeContextCurrent(context) != ALC_TRUE) {
        why = "its context cannot be made current";
        alcDestroyContext(context);
        return nullptr;
    }
    // Distances in metres; sources fade with distance past 6 m, to a floor at 250 m.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return context;
}

}  // namespace

// Needs the context to be current already, since the al* queries here ask the current context;
// both openers call makeCurrentContext first. Each early return leaves resampler_ at -1.
SoundOutput::SoundOutput(ALCdevice* device, ALCcontext* context, bool loopback, int rate)
    : device_(device), context_(context), loopback_(loopback), rate_(rate)
{
    if (alIsExtensionPresent("AL_SOFT_source_resampler") != AL_TRUE) return;
    const auto name = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
    if (name == nullptr) return;
    const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    for (ALint i = 0; i < count; ++i) {
        const ALchar* text = name(AL_RESAMPLER_NAME_SOFT, i);
        // Matches by the start of the name, as the index depends on the library's list. The loop
        // runs on, so the last matching entry wins.
        if (text != nullptr && std::string_view(text).starts_with("11th order Sinc")) resampler_ = i;
    }
}

std::unique_ptr<SoundOutput> SoundOutput::openDevice(std::string& why)
{
    if (!loadSoundLibrary(why)) return nullptr;
    ALCdevice* device = nullptr;
    {
        // The inner block ends the redirection right after the open, so later messages reach
        // stderr again.
        const QuietStderr quiet;
        device = alcOpenDevice(nullptr);
    }
    if (device == nullptr) {
        why = "no audio device can be opened";
        return nullptr;
    }
    ALCcontext* context = makeCurrentContext(device, nullptr, why);
    if (context == nullptr) {
        alcCloseDevice(device);
        return nullptr;
    }
    // No attributes were requested, so the device settled its own rate, which is read back here.
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    return std::unique_ptr<SoundOutput>(new SoundOutput(device, context, false, rate));
}

std::unique_ptr<SoundOutput> SoundOutput::openLoopback(int rate, std::string& why)
{
    if (!loadSoundLibrary(why)) return nullptr;
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        why = "the OpenAL library has no loopback device (ALC_SOFT_loopback)";
        return nullptr;
    }
    // These are extension functions, so they are looked up at run time, and all three must be
    // found before a device is opened.
    const auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    const auto supported =
        reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    const auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || supported == nullptr || render == nullptr) {
        why = "the OpenAL library lacks the loopback device's functions";
        return nullptr;
    }
    ALCdevice* device = open(nullptr);
    if (device == nullptr) {
        why = "the loopback device cannot be opened";
        return nullptr;
    }
    // The format can only be asked about on an open device, so each failure from here on has to
    // close it.
    if (supported(device, rate, ALC_STEREO_SOFT, ALC_SHORT_SOFT) != ALC_TRUE) {
        why = fmt::format("the loopback device cannot mix 16-bit stereo at {} Hz", rate);
        alcCloseDevice(device);
        return nullptr;
    }
    // No head-related filtering: the mix is the same on every machine.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    ALCcontext* context = makeCurrentContext(device, attributes, why);
    if (context == nullptr) {
        alcCloseDevice(device);
        return nullptr;
    }
    auto out = std::unique_ptr<SoundOutput>(new SoundOutput(device, context, true, rate));
    // Set only for loopback; on a real device the pointer stays null, which turns render() into a
    // no-op.
    out->renderSamples_ = reinterpret_cast<void (*)(ALCdevice_struct*, void*, int)>(render);
    return out;
}

SoundOutput::~SoundOutput()
{
    // The order matters: a context should not be current when destroyed, and a device cannot be
    // closed while it still has contexts. Another output's current context is left alone.
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

std::string SoundOutput::deviceName() const
{
    const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
    return name != nullptr ? name : "";
}

void SoundOutput::render(std::int16_t* out, int frames)
{
    // With zero or negative frames `out` is left untouched.
    if (renderSamples_ != nullptr && frames > 0) renderSamples_(device_, out, frames);
}

}  // namespace bw::sound
