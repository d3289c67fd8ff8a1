#pragma once
// Walks its object along a WaypointPath while enabled.
//
// Enabling starts (or carries on) the walk at `speed` metres per second:
// first straight to the path's start when the object is elsewhere (or a
// jump there with approachStart off), then along the path, facing the way
// it goes, until it stops at the end (or goes round again with `loop`).
// Disabling stops it where it is. Giving it another path starts over from
// that path's start. It moves in the frame step, by game time.
#include "platform/paths/WaypointPath.h"
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"

namespace bw {

class PathFollower : public Component {
public:
    CompRef<WaypointPath> path;
    double speed = 1.5;
    bool faceDirection = true;
    // Degrees per second the walker turns at most; 0 turns at once.
    double turnSpeed = 360;
    // Added to the facing rotation, for models that do not look along +z.
    Vec3 rotationOffset;
    bool loop = false;
    bool approachStart = true;

    // Distance walked along the path (the approach not counted).
    double distance() const { return distance_; }
    bool finished() const { return phase_ == Phase::Done; }
    bool approaching() const { return phase_ == Phase::Approach; }
    // Starts the current path over from its start.
    void restart();

    void onUpdate() override;

    static void bind(Binder<PathFollower>& b);

private:
    enum class Phase { Approach, Along, Done };
    void face(const Vec3& direction, double dt);

    CompRef<WaypointPath> current_;
    Phase phase_ = Phase::Approach;
    double distance_ = 0;
    PathCursor cursor_;
    // The last turn that ended facing the way: facing the same way again,
    // from the rotation it left and under the same parent rotation, would
    // write the very same rotation, so it is skipped. While the object's
    // world rotation version stands, those all stand.
    struct Facing {
        Vec3 direction;
        Vec3 offset;
        Quat localRotation;   // the object's, once turned
        const GameObject* parent = nullptr;
        Quat parentRotation;
        std::uint64_t rotationVersion = 0;  // the object's, once turned
        double angle = 0;     // from that rotation to the target, in degrees
        bool valid = false;
    };
    Facing faced_;
};

}  // namespace bw
