// Playing, looping and stopping a timeline with game time.
#include "platform/services/SequencePlayer.h"

#include "platform/runtime/World.h"

#include <algorithm>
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
    // The time is left where it was, so a SequenceMotion on a child holds its pose until play()
    // resets it.
    playing_ = false;
}

void SequencePlayer::onEnable()
{
    // A negative duration is only reported. onUpdate treats it as 0, so playback ends at the first
    // update.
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
    const double end = std::max(duration, 0.0);
    // Frame steps added up in floating point can fall just short of the end, so being within
    // kEpsilon of it counts as arrived.
    if (time_ < end - GameTime::kEpsilon) return;
    if (loop && end > 0) {
        // Keeping the remainder carries the overshoot into the next round: with a duration of 2, a
        // time of 2.03 becomes 0.03.
        time_ = std::fmod(time_, end);
        if (time_ > end - GameTime::kEpsilon) time_ = 0;  // a sum of frame steps just short of the end
    } else {
        // Landing exactly on the end lets a SequenceMotion reach its target pose in full.
        time_ = end;
        playing_ = false;
    }
}

void SequencePlayer::bind(Binder<SequencePlayer>& b)
{
    b.field("duration", &SequencePlayer::duration).field("loop", &SequencePlayer::loop);
    b.op("Play", &SequencePlayer::play).op("Stop", &SequencePlayer::stop);
}

void SequenceMotion::onStart()
{
    // Taken once at start, before any motion is applied, so each replay begins from the placed
    // pose and not from where the last one ended.
    fromPosition_ = gameObject().localPosition();
    fromRotation_ = gameObject().localRotation();
}

void SequenceMotion::onLateUpdate()
{
    const GameObject* parent = gameObject().parent().tryGet();
    const SequencePlayer* timeline = parent != nullptr ? parent->getComponent<SequencePlayer>() : nullptr;
    if (timeline == nullptr) return;
    // A duration of 0 or less goes straight to the target pose and avoids dividing by zero.
    const double s = timeline->duration > 0 ? std::clamp(timeline->time() / timeline->duration, 0.0, 1.0) : 1.0;
    // Smoothstep: slow at both ends, with 0.25 giving about 0.156 and 0.5 giving 0.5.
    const double e = s * s * (3 - 2 * s);
    // Normalised blend of the two turns, along the shorter way round.
    Quat to = Quat::euler(toRotation);
    const Quat& a = fromRotation_;
    // A quaternion and its negation are the same rotation. A negative dot product means the blend
    // would go the long way round, so the target is negated.
    if (a.x * to.x + a.y * to.y + a.z * to.z + a.w * to.w < 0) to = {-to.x, -to.y, -to.z, -to.w};
    const Quat turn{a.x + (to.x - a.x) * e, a.y + (to.y - a.y) * e, a.z + (to.z - a.z) * e, a.w + (to.w - a.w) * e};
    gameObject().setLocalPosition(fromPosition_ + (toPosition - fromPosition_) * e);
    gameObject().setLocalRotation(turn);
}

void SequenceMotion::bind(Binder<SequenceMotion>& b)
{
    b.field("toPosition", &SequenceMotion::toPosition).field("toRotation", &SequenceMotion::toRotation);
}

}  // namespace bw
