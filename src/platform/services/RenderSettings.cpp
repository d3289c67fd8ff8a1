// Setting the sky, fog and ambient light, refusing bad values with an error.
#include "platform/services/RenderSettings.h"

#include "platform/services/ServiceLookup.h"

namespace bw {

void RenderSettings::setFogDensity(double density)
{
    if (!(density >= 0)) {
        log().errorf("RenderSettings: fog density {} is not valid; it must be 0 or more", density);
        return;
    }
    fogDensity_ = density;
}

void RenderSettings::setAmbientIntensity(double intensity)
{
    if (!(intensity >= 0)) {
        log().errorf("RenderSettings: ambient intensity {} is not valid; it must be 0 or more", intensity);
        return;
    }
    ambientIntensity_ = intensity;
}

RenderSettings& Script::renderSettings() const
{
    return requireService<RenderSettings>(world(), "RenderSettings");
}

}  // namespace bw
