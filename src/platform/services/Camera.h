#pragma once
// A camera's projection: what a renderer needs to draw the scene from its object's pose.
// Of the cameras switched on, the one switched on last is the live one, so a
// cut-scene camera takes over while it is shown.
#include "platform/runtime/Binding.h"

#include <cstdint>

namespace bw {

class Camera : public Component {
public:
    double nearClipPlane = 0.3;  // metres
    double farClipPlane = 1000;  // metres
    double fieldOfView = 60;     // vertical, degrees
    Color backgroundColor{0.19, 0.30, 0.47, 1};

    // Grows each time a camera is switched on; the highest is the live camera.
    std::uint64_t enabledOrder() const { return enabledOrder_; }
    void onEnable() override;

    static void bind(Binder<Camera>& b);

private:
    std::uint64_t enabledOrder_ = 0;
};

}  // namespace bw
