#pragma once
// Asks for TargetFrameRate frames per second with vertical sync off, and
// holds each frame to at least 1 / TargetFrameRate seconds of real time.
#include "platform/runtime/Script.h"

namespace bw {

class FrameRateManager : public Script {
public:
    float TargetFrameRate = 60;

    void onCreate() override;

    static void bind(Binder<FrameRateManager>& b);

private:
    Routine LimitFrameRate();
};

}  // namespace bw
