// Camera fields for scene files and the order cameras were switched on in.
#include "platform/services/Camera.h"

namespace bw {

void Camera::onEnable()
{
    static std::uint64_t switchedOn = 0;
    enabledOrder_ = ++switchedOn;
}

void Camera::bind(Binder<Camera>& b)
{
    b.field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("fieldOfView", &Camera::fieldOfView)
        .field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace bw
