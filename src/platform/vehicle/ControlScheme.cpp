// The player's driving controls setting, reset with each session.
#include "platform/vehicle/ControlScheme.h"

#include "platform/runtime/SessionReset.h"

#include <stdexcept>
#include <string>

namespace bw {

namespace {
ControlScheme::Mode gMode = ControlScheme::SteeringWheel;
// Each game session starts, as the app does, with the steering wheel.
const bool resetWithEachSession =
    (SessionReset::add("ControlScheme", [] { gMode = ControlScheme::SteeringWheel; }), true);
}

ControlScheme::Mode ControlScheme::current()
{
    return gMode;
}

void ControlScheme::set(Mode mode)
{
    gMode = mode;
}

void ControlScheme::set(int value)
{
    if (value != TouchScreen && value != SteeringWheel)
        throw std::invalid_argument("control scheme " + std::to_string(value) +
                                    " is neither touch screen (0) nor steering wheel (2)");
    gMode = static_cast<Mode>(value);
}

}  // namespace bw
