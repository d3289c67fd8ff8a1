// The pointer's state each frame, fed by the front end or a scenario and read
// by scripts.
#include "platform/input/Input.h"

#include "platform/input/Random.h"
#include "platform/services/ServiceLookup.h"

#include <stdexcept>
#include <string>

namespace bw {

Input::Input(World& world, const InputOptions& options)
    : world_(world), mobile_(options.mobile), mouseAxisScale_(options.mouseAxisScale)
{
    setScreenSize(options.screenWidth, options.screenHeight);
}

void Input::setScreenSize(double width, double height)
{
    if (!(width > 0) || !(height > 0)) throw std::invalid_argument("the screen needs a width and a height above 0");
    screenWidth_ = width;
    screenHeight_ = height;
}

bool Input::pointerDown(double x, double y)
{
    if (held_) return false;
    const Vec3 at{x, y, 0};
    held_ = true;
    press_ = at;
    // The pointer lands where it is pressed: a press is no movement. (A
    // mouse that moved before its press is told with pointerMove first.)
    mouse_ = at;
    mouseLastFrame_ = at;
    if (mobile_) {
        if (fingers_.empty()) fingers_.push_back({});
        fingers_[0] = {at, at};
    }
    deliver(&PointerHandler::onPointerDown, "onPointerDown", {at, press_, {}});
    return true;
}

void Input::moveTo(const Vec3& to)
{
    const Vec3 from = mouse_;
    mouse_ = to;
    if (mobile_ && !fingers_.empty()) fingers_[0].position = to;
    if (held_ && !(to == from)) deliver(&PointerHandler::onDrag, "onDrag", {to, press_, to - from});
}

void Input::pointerMove(double x, double y)
{
    moveTo({x, y, 0});
}

bool Input::pointerUp(double x, double y)
{
    if (!held_) return false;
    const Vec3 at{x, y, 0};
    moveTo(at);
    held_ = false;
    // Handlers still see the finger that is lifting.
    deliver(&PointerHandler::onPointerUp, "onPointerUp", {at, press_, {}});
    if (mobile_) fingers_.clear();
    return true;
}

bool Input::setTouchCount(int count)
{
    if (count < 0 || (count < 1 && mobile_ && held_)) return false;
    const Vec3 at = fingers_.empty() ? mouse_ : fingers_[0].position;
    while (static_cast<int>(fingers_.size()) < count) fingers_.push_back({at, at});
    fingers_.resize(static_cast<std::size_t>(count));
    return true;
}

Touch Input::touch(int index) const
{
    if (index < 0 || index >= touchCount())
        throw IndexOutOfRange("touch " + std::to_string(index) + " with " + std::to_string(touchCount()) +
                              " finger(s) on the screen");
    const Finger& f = fingers_[static_cast<std::size_t>(index)];
    return {f.position, f.position - f.lastFrame};
}

Vec3 Input::pointerPosition() const
{
    return mobile_ ? touch(0).position : mouse_;
}

void Input::endOfFrame()
{
    mouseLastFrame_ = mouse_;
    for (Finger& f : fingers_) f.lastFrame = f.position;
}

void Input::deliver(void (PointerHandler::*handler)(const PointerEvent&), const char* what, const PointerEvent& event)
{
    // The receivers are chosen before any is called: a handler may add,
    // activate or destroy others. Destroyed components stay in memory until
    // the next frame, so checking each before its call is safe.
    std::vector<std::pair<Component*, PointerHandler*>> receivers;
    for (Component* c : world_.allComponents())
        if (auto* h = dynamic_cast<PointerHandler*>(c); h != nullptr && c->isActiveAndEnabled())
            receivers.emplace_back(c, h);
    for (const auto& receiver : receivers) {
        Component* c = receiver.first;
        PointerHandler* h = receiver.second;  // a plain variable: clang 14 lambdas cannot capture bindings
        if (c->isActiveAndEnabled()) world_.guard(*c, what, [&] { (h->*handler)(event); });
    }
}

Input& Script::input() const
{
    return requireService<Input>(world(), "Input");
}

void installInput(World& world, const InputOptions& options)
{
    if (world.system<Input>() != nullptr || world.system<Random>() != nullptr)
        throw std::logic_error("input is already installed in this world");
    world.addSystem<Input>(world, options);
    world.addSystem<Random>(options.seed);
}

}  // namespace bw
