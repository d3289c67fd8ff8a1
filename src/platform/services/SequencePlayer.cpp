// Playing, looping and stopping a timeline with game time.
#include "platform/services/SequencePlayer.h"

#include "platform/runtime/World.h"

#include <cmath>

namespace bw {

void SequencePlayer::play()
{
    if (!isActiveAndEnabled()) return;
    time_ = 0;
    playing_ = true;
}

void SequencePlayer::stop()
{
    // time_ stays put, so time() still tells where playback stopped until play() resets it.
    playing_ = false;
}

void SequencePlayer::onEnable()
{
    if (duration < 0) log().errorf("SequencePlayer on '{}': duration {} is negative", gameObject().path(), duration);
    play();
}

void SequencePlayer::onDisable()
{
    stop();
}

void SequencePlayer::onUpdate()
{
    if (!playing_) return;
    time_ += world().time().deltaTime();
    // A negative duration counts as 0 and ends on the first update; the end > 0 test below also
    // keeps a zero divisor away from fmod.
    const double end = std::max(duration, 0.0);
    if (time_ < end - GameTime::kEpsilon) return;
    if (loop && end > 0) {
        // Carrying the overshoot keeps loops in step: with a duration of 2, a time of 2.5 goes on
        // from 0.5.
        time_ = std::fmod(time_, end);
        if (time_ > end - GameTime::kEpsilon) time_ = 0;  // a sum of frame steps just short of the end
    } else {
        time_ = end;
        playing_ = false;
    }
}

void SequencePlayer::bind(Binder<SequencePlayer>& b)
{
    b.field("duration", &SequencePlayer::duration).field("loop", &SequencePlayer::loop);
    b.op("Play", &SequencePlayer::play).op("Stop", &SequencePlayer::stop);
}

}  // namespace bw
