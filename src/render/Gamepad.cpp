// Gamepad events turned into the driving controls and the menus' focus.
#include "render/Gamepad.h"

#include "platform/runtime/Log.h"
#include "screen/PlayerInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace bw::render {

namespace {

// Stick travel below this is rest; a trigger or stick past it counts.
constexpr double kDeadZone = 0.15;
// The stick past this moves the menus' focus once, until it comes back.
constexpr double kMenuPush = 0.6;

// Maps a raw axis to -1..1. The clamp is for -32768, which divides to slightly below -1. A raw
// 4000 is about 0.12 and becomes 0, while 8000 stays about 0.24: values past the dead zone are not
// rescaled, so they start at 0.15.
double axisValue(Sint16 raw)
{
    const double v = raw / 32767.0;
    return std::abs(v) < kDeadZone ? 0 : std::clamp(v, -1.0, 1.0);
}

}  // namespace

Gamepads::Gamepads(KeyFn key, PressFn press) : key_(std::move(key)), press_(std::move(press))
{
    // A failed start is only logged; the game then runs on without gamepads.
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) Log::get().infof("no gamepads: SDL's game controllers did not start: {}", SDL_GetError());
}

Gamepads::~Gamepads()
{
    // Controllers are closed while the subsystem still runs, and it is quit only if it was started
    // here, since SDL counts starts and quits.
    for (const auto& [id, pad] : open_) SDL_GameControllerClose(pad);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::sendAxes(World& world)
{
    // Up on the stick is negative.
    const double throttle = std::max(rightTrigger_, -leftY_);
    // The triggers are never below 0, so neither result is either. A stick at -0.5 gives throttle
    // 0.5 and brake 0; the stronger of stick and trigger wins.
    const double brake = std::max(leftTrigger_, leftY_);
    screen::KeyboardDriver::of(world).setAxes(throttle, brake, leftX_);
}

void Gamepads::moveFocus(World& world, double w, double h, int dx, int dy)
{
    using screen::FocusMove;
    // Callers pass a single step on one axis; dy is looked at only when dx is 0.
    const FocusMove way = dx < 0 ? FocusMove::Left : dx > 0 ? FocusMove::Right : dy < 0 ? FocusMove::Up : FocusMove::Down;
    screen::MenuFocus::of(world).move(world, w, h, way);
}

// The screen size matters only for moving the menus' focus. The axis fields are shared by all open
// controllers, so the latest motion on an axis wins.
bool Gamepads::handle(const SDL_Event& e, World& world, double w, double h)
{
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            // In an added event, which is a device index, but in a removed event it is the
            // instance id. Storing by instance id lets the removal find its entry.
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (open_.contains(id)) {
                // Opening a controller that is already open only raises SDL's count for it, so
                // this extra open is given back and the stored one stays valid.
                SDL_GameControllerClose(pad);
            } else {
                open_[id] = pad;
                Log::get().infof("gamepad connected: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed");
            }
        }
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        if (const auto it = open_.find(e.cdevice.which); it != open_.end()) {
            SDL_GameControllerClose(it->second);
            open_.erase(it);
            Log::get().info("gamepad disconnected");
            // What it held lets go.
            leftX_ = leftY_ = leftTrigger_ = rightTrigger_ = 0;
            // Without this the last throttle or steering value would stay in force, as an
            // unplugged controller sends no more motion.
            sendAxes(world);
            key_(screen::GameKey::Handbrake, false);
        }
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const double v = axisValue(e.caxis.value);
        switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: leftX_ = v; break;
        case SDL_CONTROLLER_AXIS_LEFTY: leftY_ = v; break;
        // Only the positive half counts for a trigger; sendAxes relies on that.
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: leftTrigger_ = std::max(0.0, v); break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: rightTrigger_ = std::max(0.0, v); break;
        // Other axes, such as the right stick, are taken but change nothing.
        default: return true;
        }
        if (screen::drivingControlsShown(world)) {
            sendAxes(world);
        } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            // A push moves the focus once; the stick must come back before it moves again.
            const auto direction = [](double a) { return a > kMenuPush ? 1 : a < -kMenuPush ? -1 : 0; };
            // With a push to 0.7 the direction turns 1 and the focus moves; at 0.9 it is still 1,
            // so nothing happens; back at 0.5 it is 0 and the next push counts again. On a
            // diagonal push the horizontal move goes first.
            const int x = direction(leftX_), y = direction(leftY_);
            if (x != 0 && x != stickX_) moveFocus(world, w, h, x, 0);
            else if (y != 0 && y != stickY_) moveFocus(world, w, h, 0, y);
            stickX_ = x;
            stickY_ = y;
        }
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        const bool driving = screen::drivingControlsShown(world);
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_X:
            // The handbrake is held, so it needs the release as well as the press; the other
            // buttons act on the press alone.
            key_(screen::GameKey::Handbrake, down);
            break;
        case SDL_CONTROLLER_BUTTON_Y:
            if (down) key_(screen::GameKey::Camera, true);
            break;
        case SDL_CONTROLLER_BUTTON_START:
            if (down) key_(screen::GameKey::Back, true);
            break;
        case SDL_CONTROLLER_BUTTON_B:
            // B, A and the D-pad work only while the driving controls are hidden, whereas Start
            // goes back in both cases.
            if (down && !driving) key_(screen::GameKey::Back, true);
            break;
        case SDL_CONTROLLER_BUTTON_A:
            if (down && !driving) press_();
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            if (down && !driving) moveFocus(world, w, h, 0, -1);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            if (down && !driving) moveFocus(world, w, h, 0, 1);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            if (down && !driving) moveFocus(world, w, h, -1, 0);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            if (down && !driving) moveFocus(world, w, h, 1, 0);
            break;
        default: break;
        }
        // Buttons without a job count as handled too, since the result only says whether this was
        // a controller event.
        return true;
    }
    default: return false;
    }
}

}  // namespace bw::render
