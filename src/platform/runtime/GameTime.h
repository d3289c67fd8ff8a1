#pragma once
// Game time and real time as the scripts see them.
#include <cstdint>
#include <stdexcept>

namespace bw {

class GameTime {
public:
    // Game time at the start of this frame (the sum of scaled frame deltas).
    double time() const { return time_; }
    // Game-time delta of this frame; inside a physics step, the fixed step.
    double deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    double unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Real seconds since the start (unscaled), as the scripts see them: it
    // stands still while frames are held behind a full-screen ad.
    double realtimeSinceStartup() const { return realtime_; }
    // The device's own clock: real seconds since the start that run on while
    // frames are held. The SDKs and the wall clock follow it.
    double deviceTime() const { return deviceTime_; }
    double timeScale() const { return timeScale_; }
    void setTimeScale(double scale)
    {
        if (!(scale >= 0)) throw std::invalid_argument("time scale must be 0 or more");
        timeScale_ = scale;
    }
    double fixedDeltaTime() const { return fixedDeltaTime_; }
    double fixedTime() const { return fixedTime_; }
    // Frames run so far; the current frame's number while one runs.
    std::uint64_t frameCount() const { return frame_; }
    bool inFixedStep() const { return inFixedStep_; }
    // Longest game-time delta one frame may take, however long it really took.
    double maximumDeltaTime() const { return maximumDeltaTime_; }

    // Two clock readings this close count as the same moment, so that sums
    // of frame steps never miss a wait by a rounding error.
    static constexpr double kEpsilon = 1e-7;

private:
    friend class World;
    double time_ = 0;
    double deltaTime_ = 0;
    double unscaledDeltaTime_ = 0;
    double realtime_ = 0;
    double deviceTime_ = 0;
    double timeScale_ = 1;
    double fixedDeltaTime_ = 1.0 / 50.0;
    double fixedTime_ = 0;
    double fixedAccumulator_ = 0;
    double maximumDeltaTime_ = 1.0 / 3.0;
    std::uint64_t frame_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace bw
