#pragma once
// The world's random source. It is seeded (InputOptions::seed), so a
// headless run with the same seed draws the same numbers; the draws are
// defined here, not by the standard library's distributions, so they are
// the same on every platform.
#include "platform/runtime/EngineSystem.h"

#include <cstdint>
#include <random>

namespace bw {

class Random : public EngineSystem {
public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }

    // Starts the sequence of this seed again.
    void setSeed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }

    // Uniform in [0, 1], both ends included.
    double value();
    // Uniform between min and max, both included (either may be the larger).
    double range(double min, double max) { return min + (max - min) * value(); }
    // Uniform integer in [min, max), max excluded; min when max <= min.
    int range(int min, int max);

private:
    std::mt19937_64 engine_;
    std::uint64_t seed_ = 1;
};

}  // namespace bw
