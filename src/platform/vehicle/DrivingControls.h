#pragma once
// What the on-screen driving controls hold: the pedals, the steering wheel
// and the steer buttons, as the player's fingers (or the keyboard of the
// windowed build) set them. It sits on the controls object the level shows
// and hides; a vehicle reads it only while that object is shown. Which of
// wheel and buttons steers follows the ControlScheme.
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"

namespace bw {

class DrivingControls : public Component {
public:
    double throttle = 0;  // accelerator, 0 to 1
    double brake = 0;     // brake, 0 to 1; held at a standstill it reverses
    double wheel = 0;     // steering wheel, -1 full left to 1 full right
    bool left = false;    // steer buttons
    bool right = false;
    bool handbrake = false;
    // How fast the buttons move the steering, in full locks per second.
    double buttonSteerRate = 2.0;

    void release()
    {
        throttle = brake = wheel = 0;
        left = right = handbrake = false;
    }

    static void bind(Binder<DrivingControls>& b)
    {
        b.field("throttle", &DrivingControls::throttle)
            .field("brake", &DrivingControls::brake)
            .field("wheel", &DrivingControls::wheel)
            .field("left", &DrivingControls::left)
            .field("right", &DrivingControls::right)
            .field("handbrake", &DrivingControls::handbrake)
            .field("buttonSteerRate", &DrivingControls::buttonSteerRate);
        b.op("Release", &DrivingControls::release);
    }
};

}  // namespace bw
