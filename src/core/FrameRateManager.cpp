// Asking the application for the target frame rate and holding each frame to
// it.
#include "core/FrameRateManager.h"

#include "platform/services/Application.h"
#include "platform/services/Quality.h"

namespace bw {

void FrameRateManager::bind(Binder<FrameRateManager>& b)
{
    b.field("TargetFrameRate", &FrameRateManager::TargetFrameRate);
}

void FrameRateManager::onCreate()
{
    quality().setVSyncCount(0);
    application().setTargetFrameRate(static_cast<int>(TargetFrameRate));
    startRoutine("LimitFrameRate", LimitFrameRate());
}

Routine FrameRateManager::LimitFrameRate()
{
    const double d = 1.0 / TargetFrameRate;  // the shortest frame, in real seconds
    for (;;) {
        const double t0 = time().realtimeSinceStartup();
        co_await endOfFrame();
        const double e = time().realtimeSinceStartup() - t0;
        if (e < d) co_await waitRealtime(d - e);
    }
}

}  // namespace bw
