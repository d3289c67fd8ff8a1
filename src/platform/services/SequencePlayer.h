#pragma once
// A timeline that plays while its object is active: it starts from 0 each
// time it is enabled on an active object, advances with game time (so a
// time scale of 0 holds it) and stops at its end unless it loops.
#include "platform/runtime/Binding.h"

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

}  // namespace bw
