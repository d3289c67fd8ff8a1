// Turning keys and clicks into presses of the game's controls and buttons.
#include "screen/PlayerInput.h"

#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/DrivingControls.h"
#include "screen/AdsOverlay.h"
#include "screen/UiLayout.h"

#include <array>

namespace bw::screen {

namespace {

struct KeyName {
    std::string_view name;
    GameKey key;
};
constexpr std::array<KeyName, 10> kKeyNames{{
    {"up", GameKey::Accelerate}, {"down", GameKey::Brake}, {"left", GameKey::SteerLeft},
    {"right", GameKey::SteerRight}, {"space", GameKey::Handbrake}, {"escape", GameKey::Back},
    {"w", GameKey::Accelerate}, {"s", GameKey::Brake}, {"a", GameKey::SteerLeft}, {"d", GameKey::SteerRight},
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
        c.wheel = down ? -1 : (c.right ? 1 : 0);
        break;
    case GameKey::SteerRight:
        c.right = down;
        c.wheel = down ? 1 : (c.left ? -1 : 0);
        break;
    case GameKey::Handbrake: c.handbrake = down; break;
    case GameKey::Back: break;
    }
}

}  // namespace

std::optional<GameKey> parseGameKey(std::string_view name)
{
    for (const KeyName& k : kKeyNames)
        if (k.name == name) return k.key;
    return std::nullopt;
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
    if (key == GameKey::Back) {
        const Input* in = world_.system<Input>();
        if (in == nullptr) return;
        if (Button* b = backButton(world_, in->screenWidth(), in->screenHeight())) b->press();
        return;
    }
    held_.insert(key);
    apply();
}

void KeyboardDriver::keyUp(GameKey key)
{
    if (held_.erase(key) == 0) return;
    release(key);
}

void KeyboardDriver::apply()
{
    if (DrivingControls* c = shownControls(world_))
        for (const GameKey key : held_) press(*c, key, true);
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

Button* backButton(const World& world, double screenWidth, double screenHeight)
{
    const std::vector<UiItem> items = layoutCanvases(world, screenWidth, screenHeight);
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
    if (AdsOverlay().click(world, screenWidth, screenHeight, x, y, closed))
        return closed ? ClickResult::AdClosed : ClickResult::AdIgnored;
    return clickAt(world, screenWidth, screenHeight, x, y) ? ClickResult::Pressed : ClickResult::Nothing;
}

}  // namespace bw::screen
