// Registers the start-up and shared script classes for scene files.
#include "core/RegisterCore.h"

#include "core/FrameRateManager.h"
#include "core/PanelSwitch.h"
#include "core/PercentageCounter.h"
#include "core/Privacy.h"
#include "core/SceneLink.h"
#include "core/Splash.h"

namespace bw {

void registerCoreScripts()
{
    // Once only: wired button calls point into the binding tables.
    static const bool registered = [] {
        auto& r = TypeRegistry::get();
        r.add<Splash>("Splash");
        r.add<Privacy>("Privacy");
        r.add<PercentageCounter>("PercentageCounter");
        r.add<FrameRateManager>("FrameRateManager");
        r.add<PanelSwitch>("PanelSwitch");
        r.add<SceneLink>("SceneLink");
        return true;
    }();
    (void)registered;
}

}  // namespace bw
