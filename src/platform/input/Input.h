#pragma once
// The pointer as the game sees it: one primary pointer (the mouse, or the
// first finger on a touch screen) that is pressed, dragged and released,
// the number of fingers on the screen, and the movement since the last
// frame that orbit cameras and the like turn by.
//
// The platform (a window's event loop, or a scenario) calls pointerDown,
// pointerMove, pointerUp and setTouchCount between frames. Press, drag and
// release are handed at once to every active, enabled component that is a
// PointerHandler, in creation order. Movement "since the last frame" is
// measured from the pointer's position at the end of the previous frame.
//
// Positions are screen pixels from the bottom-left corner, y up, z = 0.
#include "platform/runtime/EngineSystem.h"
#include "platform/runtime/Math.h"

#include <cstdint>
#include <vector>

namespace bw {

struct PointerEvent {
    Vec3 position;       // where the pointer is now
    Vec3 pressPosition;  // where it went down
    Vec3 delta;          // movement since the previous event of this press
};

// Implemented by scripts that want the pointer's press, drag and release.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent& event) {}
    // Each movement of the pointer while it is down.
    virtual void onDrag(const PointerEvent& event) {}
    virtual void onPointerUp(const PointerEvent& event) {}
};

struct Touch {
    Vec3 position;
    Vec3 deltaPosition;  // since the last frame
};

struct InputOptions {
    // A touch-screen device: the primary pointer is also the first touch,
    // and scripts read fingers rather than the mouse.
    bool mobile = true;
    double screenWidth = 1920;  // pixels
    double screenHeight = 1080;
    // Mouse axis units per pixel the mouse moved in a frame.
    double mouseAxisScale = 0.1;
    // Seed of the world's random source (Random), so headless runs repeat.
    std::uint64_t seed = 1;
};

class Input : public EngineSystem {
public:
    Input(World& world, const InputOptions& options = {});

    // ---- the platform's side ----
    // The primary pointer goes down at (x, y); on a touch screen the first
    // finger touches there. The press itself counts as no movement. False,
    // and nothing happens, when it is down already.
    bool pointerDown(double x, double y);
    // Moves the primary pointer; while it is down, a drag when the position changed.
    void pointerMove(double x, double y);
    // Moves the pointer to (x, y) (a drag if it moved), then releases it; on
    // a touch screen every finger lifts. False when it was not down.
    bool pointerUp(double x, double y);
    // The number of fingers on the screen. Fingers beyond the first appear at
    // the first one's position and rest there. Refused (false) below 0, and
    // below 1 on a touch screen while the pointer is down.
    bool setTouchCount(int count);
    void setMobile(bool mobile) { mobile_ = mobile; }
    void setScreenSize(double width, double height);

    // ---- the scripts' side ----
    bool mobile() const { return mobile_; }
    double screenWidth() const { return screenWidth_; }
    double screenHeight() const { return screenHeight_; }
    bool pointerHeld() const { return held_; }
    Vec3 mousePosition() const { return mouse_; }
    int touchCount() const { return static_cast<int>(fingers_.size()); }
    // Throws IndexOutOfRange for a finger that is not there.
    Touch touch(int index) const;
    // On a touch screen the first finger's position (throws when no finger
    // is down), otherwise the mouse's.
    Vec3 pointerPosition() const;
    // The mouse's movement since the last frame, in axis units.
    double mouseAxisX() const { return (mouse_.x - mouseLastFrame_.x) * mouseAxisScale_; }
    double mouseAxisY() const { return (mouse_.y - mouseLastFrame_.y) * mouseAxisScale_; }

    void endOfFrame() override;

private:
    struct Finger {
        Vec3 position;
        Vec3 lastFrame;
    };
    void moveTo(const Vec3& to);
    void deliver(void (PointerHandler::*handler)(const PointerEvent&), const char* what, const PointerEvent& event);

    World& world_;
    bool mobile_;
    double screenWidth_ = 0, screenHeight_ = 0;
    double mouseAxisScale_;
    bool held_ = false;
    Vec3 press_;
    Vec3 mouse_;  // follows the primary pointer on touch screens too
    Vec3 mouseLastFrame_;
    std::vector<Finger> fingers_;
};


// Adds Input and Random to the world. Throws std::logic_error when the world has them already.
void installInput(World& world, const InputOptions& options = {});

}  // namespace bw
