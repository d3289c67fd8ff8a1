#pragma once
// A camera's projection: what a renderer needs to draw the scene from its object's pose.
#include "platform/runtime/Binding.h"

namespace bw {

class Camera : public Component {
public:
    double nearClipPlane = 0.3;  // metres
    double farClipPlane = 1000;  // metres
    double fieldOfView = 60;     // vertical, degrees
    Color backgroundColor{0.19, 0.30, 0.47, 1};

    static void bind(Binder<Camera>& b);
};

}  // namespace bw
