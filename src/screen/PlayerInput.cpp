// Turning keys and clicks into presses of the game's controls and buttons.
#include "screen/PlayerInput.h"

#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/DrivingControls.h"
#include "screen/AdsOverlay.h"
#include "screen/UiLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bw::screen {

namespace {

// Translates keys, stick values and clicks into changes to the driving controls or presses of
// buttons. KeyboardDriver remembers what is held and writes it to the controls again at each
// frame's end, while Back and Camera press a button at once. MenuFocus and the button searches
// build a new layout on each call, so they act on what is on screen at that moment. The screen
// size passed in decides that layout, and clicks are offered to a full-screen ad before the
// buttons.
struct KeyName {
    std::string_view name;
    GameKey key;
};
// The order matters: gameKeyName returns the first entry for a key, so the names a scenario writes
// must come before the letters. Accelerate gives "up", while parseGameKey accepts both "up" and
// "w".
constexpr std::array<KeyName, 12> kKeyNames{{
    {"up", GameKey::Accelerate}, {"down", GameKey::Brake}, {"left", GameKey::SteerLeft},
    {"right", GameKey::SteerRight}, {"space", GameKey::Handbrake}, {"camera", GameKey::Camera},
    {"escape", GameKey::Back}, {"w", GameKey::Accelerate}, {"s", GameKey::Brake}, {"a", GameKey::SteerLeft},
    {"d", GameKey::SteerRight}, {"c", GameKey::Camera},
}};

// The driving controls while they are shown.
DrivingControls* shownControls(const World& world)
{
    DrivingControls* c = world.findObjectOfType<DrivingControls>();
    return c != nullptr && c->enabled() ? c : nullptr;
}

void press(DrivingControls& c, GameKey key, bool down)
{
    switch (key) {
    case GameKey::Accelerate: c.throttle = down ? 1 : 0; break;
    case GameKey::Brake: c.brake = down ? 1 : 0; break;
    case GameKey::SteerLeft:
        c.left = down;
        // Letting go of left hands the wheel to right if that is still down: with c.right set it
        // goes from -1 to 1, not to 0.
        c.wheel = down ? -1 : (c.right ? 1 : 0);
        break;
    case GameKey::SteerRight:
        c.right = down;
        c.wheel = down ? 1 : (c.left ? -1 : 0);
        break;
    case GameKey::Handbrake: c.handbrake = down; break;
    // keyDown turns these two into button presses and never records them as held, so there is no
    // control to set.
    case GameKey::Camera:
    case GameKey::Back: break;
    }
}

// Sets button even when it returns false, and then it may be null; go by the result, not the
// pointer.
bool pressable(const GameObject& o, const Button*& button)
{
    button = o.getComponent<Button>();
    return button != nullptr && button->enabled() && button->interactable;
}

struct Focusable {
    const GameObject* object;
    UiRect rect;
};

// The buttons a focus moves between, in drawing order.
std::vector<Focusable> focusables(const World& world, double w, double h)
{
    std::vector<Focusable> out;
    for (const UiItem& item : layoutCanvases(world, w, h)) {
        const Button* b = nullptr;
        // The layout gives cells zero size when their area has no room. Skipping them keeps the
        // focus off buttons nobody can see.
        if (pressable(*item.object, b) && item.rect.width > 0 && item.rect.height > 0)
            out.push_back({item.object, item.rect});
    }
    return out;
}

double centreX(const UiRect& r) { return r.x + r.width / 2; }
double centreY(const UiRect& r) { return r.y + r.height / 2; }

// Reading order: top row first (y is up), left to right.
bool readsBefore(const UiRect& a, const UiRect& b)
{
    // Centres within one pixel count as the same row: 400.4 and 400.0 are ordered by x, not by
    // height.
    if (std::abs(centreY(a) - centreY(b)) > 1) return centreY(a) > centreY(b);
    return centreX(a) < centreX(b);
}

}  // namespace

std::optional<GameKey> parseGameKey(std::string_view name)
{
    for (const KeyName& k : kKeyNames)
        if (k.name == name) return k.key;
    return std::nullopt;
}

std::string_view gameKeyAction(GameKey key)
{
    switch (key) {
    case GameKey::Accelerate: return "Accelerate";
    case GameKey::Brake: return "Brake / reverse";
    case GameKey::SteerLeft: return "Steer left";
    case GameKey::SteerRight: return "Steer right";
    case GameKey::Handbrake: return "Handbrake";
    case GameKey::Camera: return "Change camera";
    case GameKey::Back: return "Pause / back";
    }
    return "?";
}

bool drivingControlsShown(const World& world)
{
    return shownControls(world) != nullptr;
}

std::string_view gameKeyName(GameKey key)
{
    for (const KeyName& k : kKeyNames)
        if (k.key == key) return k.name;
    return "?";
}

KeyboardDriver& KeyboardDriver::of(World& world)
{
    if (KeyboardDriver* d = world.system<KeyboardDriver>()) return *d;
    return world.addSystem<KeyboardDriver>(world);
}

void KeyboardDriver::keyDown(GameKey key)
{
    if (key == GameKey::Back || key == GameKey::Camera) {
        // The screen size comes from the Input system, and the button search needs it; without
        // that system the key does nothing.
        const Input* in = world_.system<Input>();
        if (in == nullptr) return;
        Button* b = key == GameKey::Back ? backButton(world_, in->screenWidth(), in->screenHeight())
                                         : namedButton(world_, in->screenWidth(), in->screenHeight(), "Camera");
        if (b != nullptr) b->press();
        return;
    }
    // Recorded even while the controls are hidden, when apply does nothing; endOfFrame then
    // applies it once they show. Being a set, it is unchanged by a repeated key down.
    held_.insert(key);
    apply();
}

void KeyboardDriver::keyUp(GameKey key)
{
    // A key up with no recorded key down is ignored, so it cannot clear a control that something
    // else is pressing.
    if (held_.erase(key) == 0) return;
    // This zeroes the control even if a stick also holds it; the next apply restores the stick's
    // part. With a trigger at 0.4 the throttle goes to 0, then back to 0.4 by the frame's end.
    release(key);
}

std::vector<GameKey> KeyboardDriver::releaseAll()
{
    // Copied first because keyUp erases from held_, which would break a loop running over the set
    // itself.
    std::vector<GameKey> released(held_.begin(), held_.end());
    for (const GameKey key : released) keyUp(key);
    return released;
}

void KeyboardDriver::setAxes(double throttle, double brake, double steer)
{
    const auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
    throttle = clamp01(throttle);
    brake = clamp01(brake);
    steer = std::clamp(steer, -1.0, 1.0);
    DrivingControls* c = shownControls(world_);
    // Only a step from non-zero to zero lets go, so repeated calls with a stick at rest leave
    // other presses alone. The fields still hold the previous values here and must be updated
    // after this block.
    if (c != nullptr) {
        // A stick let go leaves the control to the keys, as a key let go does.
        if (throttle_ != 0 && throttle == 0 && !held(GameKey::Accelerate)) c->throttle = 0;
        if (brake_ != 0 && brake == 0 && !held(GameKey::Brake)) c->brake = 0;
        if (steer_ != 0 && steer == 0) {
            c->left = held(GameKey::SteerLeft);
            c->right = held(GameKey::SteerRight);
            c->wheel = c->left ? -1 : (c->right ? 1 : 0);
        }
    }
    throttle_ = throttle;
    brake_ = brake;
    steer_ = steer;
    apply();
}

void KeyboardDriver::apply()
{
    DrivingControls* c = shownControls(world_);
    if (c == nullptr) return;
    // The set runs in enum order, so with both steer keys held SteerRight comes last and the wheel
    // ends at 1, whichever was pressed first.
    for (const GameKey key : held_) press(*c, key, true);
    if (throttle_ != 0) c->throttle = std::max(c->throttle, throttle_);
    if (brake_ != 0) c->brake = std::max(c->brake, brake_);
    if (steer_ != 0) {
        // The wheel takes the stick's value; the steer buttons are held past half way.
        c->wheel = steer_;
        // A stick at -0.3 turns the wheel to -0.3 but leaves the left button up unless its key is
        // held; at -0.6 the button is down too.
        c->left = steer_ < -0.5 || held(GameKey::SteerLeft);
        c->right = steer_ > 0.5 || held(GameKey::SteerRight);
    }
}

void KeyboardDriver::release(GameKey key)
{
    if (DrivingControls* c = shownControls(world_)) press(*c, key, false);
}

namespace {

// The names the scenes give the buttons that lead back out of a screen.
bool isWayBack(std::string_view name)
{
    return name == "Pause" || name == "Back" || name == "Exit" || name == "No";
}

}  // namespace

MenuFocus& MenuFocus::of(World& world)
{
    if (MenuFocus* f = world.system<MenuFocus>()) return *f;
    return world.addSystem<MenuFocus>();
}

bool MenuFocus::move(const World& world, double w, double h, FocusMove way)
{
    std::vector<Focusable> all = focusables(world, w, h);
    if (all.empty()) {
        focused_ = nullptr;
        return false;
    }
    std::sort(all.begin(), all.end(), [](const Focusable& a, const Focusable& b) { return readsBefore(a.rect, b.rect); });
    const auto at = std::find_if(all.begin(), all.end(), [&](const Focusable& f) { return f.object == focused_; });
    // Also reached when the focused button has left the layout. The direction is ignored, and the
    // focus starts again at the first button in reading order.
    if (at == all.end()) {
        focused_ = all.front().object;
        return true;
    }
    if (way == FocusMove::Next || way == FocusMove::Previous) {
        const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(all.size());
        // Previous adds n - 1 instead of subtracting 1, so the remainder is never negative: from
        // the first of 3 buttons, (0 + 2) % 3 = 2, the last.
        const std::ptrdiff_t i = (at - all.begin() + (way == FocusMove::Next ? 1 : n - 1)) % n;
        focused_ = all[static_cast<std::size_t>(i)].object;
        return true;
    }
    // The nearest button whose centre lies that way, a sideways step counting double.
    const double fx = centreX(at->rect), fy = centreY(at->rect);
    const Focusable* best = nullptr;
    double bestCost = 0;
    for (const Focusable& f : all) {
        if (f.object == focused_) continue;
        const double dx = centreX(f.rect) - fx, dy = centreY(f.rect) - fy;
        double along = 0, across = 0;
        switch (way) {
        case FocusMove::Up: along = dy; across = dx; break;
        case FocusMove::Down: along = -dy; across = dx; break;
        case FocusMove::Right: along = dx; across = dy; break;
        case FocusMove::Left: along = -dx; across = dy; break;
        default: break;
        }
        // Drops buttons behind or level with the focused one, so Up never picks a neighbour in the
        // same row.
        if (along <= 1) continue;
        // A button 100 up and 40 aside costs 180 and loses to one 150 straight up, which costs
        // 150. On equal cost the earlier in reading order stays.
        const double cost = along + 2 * std::abs(across);
        if (best == nullptr || cost < bestCost) {
            best = &f;
            bestCost = cost;
        }
    }
    // Nothing lies that way: the focus stays where it is and, unlike Next and Previous, does not
    // wrap round.
    if (best == nullptr) return false;
    focused_ = best->object;
    return true;
}

std::optional<UiRect> MenuFocus::shown(const World& world, double w, double h) const
{
    if (focused_ == nullptr) return std::nullopt;
    // focused_ may point to an object that is gone, so it is only compared here. It is not cleared
    // when missing, so a button that is hidden and comes back has the focus again.
    for (const Focusable& f : focusables(world, w, h))
        if (f.object == focused_) return f.rect;
    return std::nullopt;
}

bool MenuFocus::press(const World& world, double w, double h)
{
    if (!shown(world, w, h)) return false;
    // Found in the fresh layout just now, so the object is alive.
    if (Button* b = focused_->getComponent<Button>()) {
        b->press();
        return true;
    }
    return false;
}

Button* namedButton(const World& world, double screenWidth, double screenHeight, std::string_view name)
{
    const std::vector<UiItem> items = layoutCanvases(world, screenWidth, screenHeight);
    // Items come in drawing order, so walking backwards finds the topmost match first.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const Button* b = nullptr;
        // pressable hands out a const pointer, so the button is fetched again for a caller that
        // will press it.
        if (it->object->name() == name && pressable(*it->object, b)) return it->object->getComponent<Button>();
    }
    return nullptr;
}

Button* backButton(const World& world, double screenWidth, double screenHeight)
{
    const std::vector<UiItem> items = layoutCanvases(world, screenWidth, screenHeight);
    // Backwards again, so a "No" on a dialog drawn above a panel wins over that panel's "Back".
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const GameObject& o = *it->object;
        Button* b = o.getComponent<Button>();
        if (b != nullptr && b->enabled() && b->interactable && isWayBack(o.name())) return b;
    }
    return nullptr;
}

ClickResult clickScreen(World& world, double screenWidth, double screenHeight, double x, double y)
{
    bool closed = false;
    // AdIgnored means the ad took the click but did not close; the buttons below are tried only
    // when no ad is up.
    if (AdsOverlay().click(world, screenWidth, screenHeight, x, y, closed))
        return closed ? ClickResult::AdClosed : ClickResult::AdIgnored;
    return clickAt(world, screenWidth, screenHeight, x, y) ? ClickResult::Pressed : ClickResult::Nothing;
}

}  // namespace bw::screen
