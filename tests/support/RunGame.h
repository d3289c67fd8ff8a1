#pragma once
// Runs a world until its game clock has advanced by `seconds`, however long
// full-screen ads hold its frames; bounded in frames, so a clock frozen by
// mistake fails the test instead of hanging it.
#include "platform/runtime/World.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace bw::test {

inline void runGameTime(World& w, double seconds, double frame = 1.0 / 60)
{
    const double end = w.time().time() + seconds - 1e-9;
    const std::uint64_t lastFrame = w.time().frameCount() + static_cast<std::uint64_t>(seconds / frame * 4) + 10;
    for (int ticks = 0; ticks < 60 * 600 && w.time().frameCount() < lastFrame && w.time().time() < end; ++ticks)
        w.step(frame);
    EXPECT_GE(w.time().time(), end) << "the game clock stalled";
}

}  // namespace bw::test
