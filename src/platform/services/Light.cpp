#include "platform/services/Light.h"

namespace bw {

void Light::bind(Binder<Light>& b)
{
    b.field("type", &Light::type)
        .field("intensity", &Light::intensity)
        .field("color", &Light::color)
        .field("shadows", &Light::shadows)
        .field("range", &Light::range);
}

}  // namespace bw
