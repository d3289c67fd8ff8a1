// The light's fields for scene files.
#include "platform/services/Light.h"

namespace bw {

void Light::bind(Binder<Light>& b)
{
    b.field("lightType", &Light::type)  // "type" names the component class in scene files
        .field("intensity", &Light::intensity)
        .field("color", &Light::color)
        .field("shadows", &Light::shadows)
        .field("range", &Light::range);
}

}  // namespace bw
