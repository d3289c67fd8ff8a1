// Playing, pausing and stopping a source, and advancing it with game time.
#include "platform/services/AudioSource.h"

#include "platform/runtime/World.h"
#include "platform/services/Audio.h"

#include <algorithm>
#include <cmath>

namespace bw {

// Tracks playback as two flags and a position in seconds. play() starts from 0, even when already
// playing, and onUpdate() adds game time until the clip ends or wraps. Disabling stops the source,
// so enabling it again starts over instead of resuming.
void AudioSource::play()
{
    if (!isActiveAndEnabled()) {
        log().infof("AudioSource on '{}': cannot play '{}' while inactive or disabled", gameObject().path(), clip);
        return;
    }
    if (clip.empty()) {
        log().infof("AudioSource on '{}': no clip to play", gameObject().path());
        return;
    }
    playing_ = true;
    paused_ = false;
    time_ = 0;
    ++playCount_;
}

void AudioSource::pause()
{
    // Pausing a stopped source leaves no flag behind.
    if (playing_) paused_ = true;
}

void AudioSource::unPause()
{
    paused_ = false;
}

void AudioSource::stop()
{
    playing_ = false;
    paused_ = false;
    time_ = 0;
}

double AudioSource::effectiveVolume() const
{
    // Without an Audio service the master counts as full volume.
    const Audio* master = world().system<Audio>();
    return std::clamp(volume, 0.0, 1.0) * (master != nullptr ? master->volume() : 1.0);
}

void AudioSource::onEnable()
{
    if (playOnAwake && !clip.empty()) play();
}

void AudioSource::onDisable()
{
    stop();
}

void AudioSource::onUpdate()
{
    if (!isPlaying()) return;
    time_ += world().time().deltaTime();
    // The tolerance lets a clip end on the intended frame despite rounding in the summed time.
    if (clipLength <= 0 || time_ < clipLength - GameTime::kEpsilon) return;
    if (loop) {
        // Keeps the overshoot: 2.5 s into a 2 s clip becomes 0.5.
        time_ = std::fmod(time_, clipLength);
        // A time just short of the end survives fmod, so it is wrapped here.
        if (time_ > clipLength - GameTime::kEpsilon) time_ = 0;
    } else {
        stop();
    }
}

void AudioSource::bind(Binder<AudioSource>& b)
{
    b.field("clip", &AudioSource::clip)
        .field("clipLength", &AudioSource::clipLength)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("volume", &AudioSource::volume);
    b.op("Play", &AudioSource::play)
        .op("Pause", &AudioSource::pause)
        .op("UnPause", &AudioSource::unPause)
        .op("Stop", &AudioSource::stop);
}

}  // namespace bw
