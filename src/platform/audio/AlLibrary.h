#pragma once
// The sound library's functions, reached through one table filled when the
// first sound output opens: the program does not link the library, so a run
// that opens no output (headless) never maps it or what it needs in turn.
// The forwarders below carry the functions' own names, so the audio code
// calls alSourcei(...) as usual from inside namespace bw. They are function
// objects rather than functions: a call with a device or context argument
// would otherwise also find the library's own declaration by argument-
// dependent lookup and be ambiguous.
//
// The web build links the library statically; there the table holds the
// functions' own addresses.
#include <AL/al.h>
#include <AL/alc.h>

#include <string>
#include <utility>

// Every function the audio code calls.
#define BW_AL_FUNCTIONS(X)                                                                                            \
    X(alBufferData)                                                                                                    \
    X(alDeleteBuffers)                                                                                                 \
    X(alDeleteSources)                                                                                                 \
    X(alDistanceModel)                                                                                                 \
    X(alGenBuffers)                                                                                                    \
    X(alGenSources)                                                                                                    \
    X(alGetBufferi)                                                                                                    \
    X(alGetError)                                                                                                      \
    X(alGetInteger)                                                                                                    \
    X(alGetProcAddress)                                                                                                \
    X(alGetSourcei)                                                                                                    \
    X(alIsExtensionPresent)                                                                                            \
    X(alIsSource)                                                                                                      \
    X(alListenerf)                                                                                                     \
    X(alListenerfv)                                                                                                    \
    X(alSource3f)                                                                                                      \
    X(alSourcePause)                                                                                                   \
    X(alSourcePausev)                                                                                                  \
    X(alSourcePlay)                                                                                                    \
    X(alSourcePlayv)                                                                                                   \
    X(alSourceStop)                                                                                                    \
    X(alSourcef)                                                                                                       \
    X(alSourcefv)                                                                                                      \
    X(alSourcei)                                                                                                       \
    X(alcCloseDevice)                                                                                                  \
    X(alcCreateContext)                                                                                                \
    X(alcDestroyContext)                                                                                               \
    X(alcGetCurrentContext)                                                                                            \
    X(alcGetError)                                                                                                     \
    X(alcGetIntegerv)                                                                                                  \
    X(alcGetProcAddress)                                                                                               \
    X(alcGetString)                                                                                                    \
    X(alcIsExtensionPresent)                                                                                           \
    X(alcMakeContextCurrent)                                                                                           \
    X(alcOpenDevice)

namespace bw {

struct AlTable {
#define BW_AL_SLOT(name) decltype(&::name) name = nullptr;
    BW_AL_FUNCTIONS(BW_AL_SLOT)
#undef BW_AL_SLOT
};

namespace sound {

// The library file the table is loaded from.
inline constexpr const char* kSoundLibrary = "libopenal.so.1";

// Loads the library and fills the table, once: true when it is (or already
// was) loaded; false, with one line naming the library or the missing
// function in `why`, when it cannot be. A failure is not remembered, so a
// later output tries again.
bool loadSoundLibrary(std::string& why);
bool soundLibraryLoaded();
// The file loadSoundLibrary opens until it has loaded one: for tests that
// need a library that is not there.
void setSoundLibraryFile(std::string file);

}  // namespace sound

namespace detail {

extern AlTable alTable;

template <auto Slot>
struct AlCall {
    template <typename... Args>
    decltype(auto) operator()(Args&&... args) const
    {
        return (alTable.*Slot)(std::forward<Args>(args)...);
    }
};

}  // namespace detail

#define BW_AL_FORWARD(name) inline constexpr detail::AlCall<&AlTable::name> name{};
BW_AL_FUNCTIONS(BW_AL_FORWARD)
#undef BW_AL_FORWARD

}  // namespace bw
