#include "platform/services/Camera.h"

namespace bw {

void Camera::bind(Binder<Camera>& b)
{
    b.field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("fieldOfView", &Camera::fieldOfView)
        .field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace bw
