#pragma once
// A timeline that plays while its object is active: it starts from 0 each
// time it is enabled on an active object, advances with game time (so a
// time scale of 0 holds it) and stops at its end unless it loops.
#include "platform/runtime/Binding.h"
#include "platform/runtime/Math.h"

namespace bw {

class SequencePlayer : public Component {
public:
    double duration = 0;  // seconds
    bool loop = false;

    double time() const { return time_; }
    bool isPlaying() const { return playing_; }
    // From the start again; does nothing unless active and enabled.
    void play();
    void stop();

    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

    static void bind(Binder<SequencePlayer>& b);

private:
    double time_ = 0;
    bool playing_ = false;
};

// Moves its object over its parent's timeline: from where the scene placed
// it to toPosition and toRotation (local, Euler degrees), eased in and out,
// so a cut-scene camera glides instead of standing. Each play starts again
// from the placed pose; without a timeline on the parent it stays put.
class SequenceMotion : public Component {
public:
    Vec3 toPosition;
    Vec3 toRotation;

    void onStart() override;
    void onLateUpdate() override;

    static void bind(Binder<SequenceMotion>& b);

private:
    Vec3 fromPosition_;
    Quat fromRotation_;
};

}  // namespace bw
