// Registers the scene effects' script classes for scene files.
#include "effects/RegisterEffects.h"

#include "effects/Lightning.h"
#include "effects/OrbitCamera.h"

namespace bw {

void registerEffectScripts()
{
    // Once only: wired button calls and delayed calls point into the binding tables.
    static const bool registered = [] {
        auto& r = TypeRegistry::get();
        r.add<Lightning>("Lightning");
        r.add<RG_RotateAround1>("RG_RotateAround1");
        r.add<RG_RotateAround>("RG_RotateAround");
        return true;
    }();
    (void)registered;
}

}  // namespace bw
