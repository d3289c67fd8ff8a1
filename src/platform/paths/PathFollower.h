#pragma once
// Walks its object along a WaypointPath while enabled.
//
// Enabling starts (or carries on) the walk at `speed` metres per second:
// first straight to the path's start when the object is elsewhere (or a
// jump there with approachStart off), then along the path, facing the way
// it goes, until it stops at the end (or goes round again with `loop`).
// Disabling stops it where it is. Giving it another path starts over from
// that path's start. It moves in the frame step, by game time, right after
// the scripts' onUpdate (see PathWalkers).
#include "platform/paths/WaypointPath.h"
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/EngineSystem.h"
#include "platform/runtime/LinePool.h"

#include <cstdint>
#include <vector>

namespace bw {

class PathWalkers;

// Aligned to cache lines: what a walk reads each frame lies in two.
class alignas(64) PathFollower : public Component {
public:
    BW_LINE_ALIGNED_NEW(PathFollower);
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
    double distance() const { return walk().distance; }
    bool finished() const { return walk().phase == Phase::Done; }
    bool approaching() const { return walk().phase == Phase::Approach; }
    // Starts the current path over from its start.
    void restart();

    void onEnable() override;
    void onStart() override;
    void onDisable() override;

    static void bind(Binder<PathFollower>& b);

private:
    friend class PathWalkers;
    enum class Phase : std::uint8_t { Approach, Along, Done };
    // The last turn that ended facing the way: facing the same way again,
    // from the rotation it left and under the same parent rotation, would
    // write the very same rotation, so it is skipped. While the object's
    // world rotation version stands, those all stand.
    struct Facing {
        Vec3 direction;
        Vec3 offset;
        std::uint64_t rotationVersion = 0;  // the object's, once turned
        double angle = 0;     // from that rotation to the target, in degrees
        bool valid = false;
    };
    // The rest of the last turn, read only when the rotation version moved.
    struct Turned {
        const GameObject* parent = nullptr;
        Quat localRotation;   // the object's, once turned
        Quat parentRotation;
    };
    // What a walk changes as it goes: kept by the walkers' system while
    // the follower walks, here while it stands.
    struct Walk {
        Phase phase = Phase::Approach;
        double distance = 0;
        CompRef<WaypointPath> current;  // the path the walk is on
        PathCursor cursor;
        Facing faced;
    };
    const Walk& walk() const;
    Walk& walk();
    // One frame's walk of dt seconds, for the object o.
    void advance(Walk& w, GameObject& o, double dt);
    // The approach's step; false once at the start, with step what is left of it.
    bool approach(Walk& w, GameObject& o, const PathCurve& curve, double& step, double dt);
    void face(Walk& w, GameObject& o, const Vec3& direction, double dt);
    void turn(Walk& w, GameObject& o, const Vec3& direction, double dt);

    // The facing rotation last aimed at, for the direction and offset it
    // was worked out from (bit for bit): a turn over several frames aims at
    // the same one each frame.
    struct Aim {
        Vec3 direction;
        Vec3 offset;
        Quat target;
        bool valid = false;
    };
    Walk own_;
    Turned turned_;
    Aim aim_;
    PathWalkers* walkers_ = nullptr;
    std::uint32_t slot_ = kNoSlot;  // in walkers_, while walking
    static constexpr std::uint32_t kNoSlot = ~0u;
};

// Moves every walking follower of a world once a frame, right after the
// scripts' onUpdate, in the order the followers were created. Their walks
// lie side by side here, so a crowd is walked in one pass over memory.
class PathWalkers : public EngineSystem {
public:
    explicit PathWalkers(World& world) : world_(world) {}
    // The world's, made on first use.
    static PathWalkers& in(World& world);

    void scriptsUpdated(double dt) override;
    std::size_t walking() const { return walkers_.size(); }

private:
    friend class PathFollower;
    struct Walker {
        PathFollower* follower;
        GameObject* object;
        std::uint64_t order;
        bool started;
        PathFollower::Walk walk;
    };
    void join(PathFollower& f);
    void leave(PathFollower& f);

    World& world_;
    std::vector<Walker> walkers_;  // by creation order
};

inline const PathFollower::Walk& PathFollower::walk() const
{
    return slot_ == kNoSlot ? own_ : walkers_->walkers_[slot_].walk;
}

inline PathFollower::Walk& PathFollower::walk()
{
    return slot_ == kNoSlot ? own_ : walkers_->walkers_[slot_].walk;
}

}  // namespace bw
