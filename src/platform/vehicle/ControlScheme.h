#pragma once
// The player's choice of on-screen driving controls, kept for the whole run
// of the app (it is not saved; the menus save their own key).
//   SteeringWheel (2): a wheel the player turns; its angle steers directly.
//   TouchScreen   (0): left and right buttons; holding one turns the wheels
//                      steadily toward full lock, letting go brings them back.
// The app starts with the steering wheel.
namespace bw {

class ControlScheme {
public:
    enum Mode : int { TouchScreen = 0, SteeringWheel = 2 };

    static Mode current();
    static void set(Mode mode);
    // Takes the integer values above; any other throws std::invalid_argument.
    static void set(int value);
};

}  // namespace bw
