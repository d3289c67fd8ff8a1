#pragma once
// A rotation about one fixed axis, kept while its angle stays the same: the
// wheel models and the camera turn about the same axes every frame, often by
// the angle of the frame before, and each new turn costs a sine and a cosine.
#include "platform/runtime/Math.h"

namespace bw {

class TurnCache {
public:
    explicit TurnCache(const Vec3& axis) : axis_(axis) {}

    // Quat::angleAxis(degrees, axis), recomputed only when degrees changes
    // (compared bit for bit, so that -0 and 0 stay apart as they do there).
    const Quat& at(double degrees)
    {
        if (!valid_ || !sameBits(degrees, degrees_)) {
            valid_ = true;
            degrees_ = degrees;
            turn_ = Quat::angleAxis(degrees, axis_);
        }
        return turn_;
    }

private:
    Vec3 axis_;
    bool valid_ = false;
    double degrees_ = 0;
    Quat turn_;
};

}  // namespace bw
