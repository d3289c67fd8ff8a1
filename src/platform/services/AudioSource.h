#pragma once
// Sound in the scene. Nothing is heard yet: a source keeps the state a
// mixer will need (clip, position, volume) and that scripts and tests check.
#include "platform/runtime/Binding.h"

#include <string>

namespace bw {

class AudioSource : public Component {
public:
    std::string clip;
    double clipLength = 0;  // seconds; 0 is unknown: plays until stopped
    bool loop = false;
    bool playOnAwake = true;  // plays each time it is enabled on an active object
    double volume = 1;        // 0 to 1

    // From the start. Does nothing (one info line) while inactive, disabled or without a clip.
    void play();
    void pause();
    void unPause();
    void stop();
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }
    double time() const { return time_; }  // seconds into the clip
    int playCount() const { return playCount_; }
    // This source's volume through the master volume.
    double effectiveVolume() const;

    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

    static void bind(Binder<AudioSource>& b);

private:
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0;
    int playCount_ = 0;
};

// Where the scene is heard from; one per scene.
class AudioListener : public Component {};

}  // namespace bw
