#pragma once
// Gamepads through SDL's game-controller interface, picked up as they are
// plugged in and let go as they are pulled out. While the driving controls
// are shown, the left stick steers (and pushed up or down accelerates or
// brakes), the right trigger accelerates and the left brakes, all with
// analogue values; X holds the handbrake, Y changes the camera, Start
// pauses. On the menus the D-pad or the left stick moves the focus between
// the shown buttons, A presses the focused one and B (or Start) goes back.
#include "platform/runtime/World.h"

#include <SDL_events.h>

#include "screen/PlayerInput.h"

#include <functional>
#include <map>

struct _SDL_GameController;

namespace bw::render {

class Gamepads {
public:
    // A button that works as a key: the handbrake, the camera, back.
    using KeyFn = std::function<void(screen::GameKey key, bool down)>;
    // The menus' focused button pressed (A).
    using PressFn = std::function<void()>;

    // Starts SDL's game-controller subsystem; the controllers already plugged
    // in arrive as device-added events.
    Gamepads(KeyFn key, PressFn press);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Handles a controller event on a screen of this size; false when the event was none.
    bool handle(const SDL_Event& event, World& world, double screenWidth, double screenHeight);
    int connected() const { return static_cast<int>(open_.size()); }

private:
    void sendAxes(World& world);
    void moveFocus(World& world, double w, double h, int dx, int dy);

    KeyFn key_;
    PressFn press_;
    bool started_ = false;
    std::map<int, _SDL_GameController*> open_;  // by joystick instance id
    double leftX_ = 0, leftY_ = 0, leftTrigger_ = 0, rightTrigger_ = 0;
    int stickX_ = 0, stickY_ = 0;  // the stick's last direction on the menus (-1, 0, 1)
};

}  // namespace bw::render
