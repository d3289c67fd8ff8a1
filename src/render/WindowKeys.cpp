// The window's key table and the player's bindings in the store.
#include "render/WindowKeys.h"

#include "platform/runtime/Log.h"
#include "platform/store/PreferenceStore.h"

#include <SDL_keyboard.h>
#include <fmt/format.h>

#include <algorithm>

namespace bw::render {

using screen::GameKey;

namespace {

// Position of the action in kActions, which is also its index in keys_. An action not in the list,
// such as Back, gives kActions.size(), so callers compare the result with the size before
// indexing.
std::size_t slot(GameKey action)
{
    const auto it = std::find(KeyBindings::kActions.begin(), KeyBindings::kActions.end(), action);
    return static_cast<std::size_t>(it - KeyBindings::kActions.begin());
}

}  // namespace

KeyBindings::KeyBindings()
{
    reset();
}

// reset() writes these straight into keys_ without the checks of bind(), so they must stay
// distinct and outside reserved(). Back has none because it is not in kActions.
SDL_Scancode KeyBindings::defaultKey(GameKey action)
{
    switch (action) {
    case GameKey::Accelerate: return SDL_SCANCODE_W;
    case GameKey::Brake: return SDL_SCANCODE_S;
    case GameKey::SteerLeft: return SDL_SCANCODE_A;
    case GameKey::SteerRight: return SDL_SCANCODE_D;
    case GameKey::Handbrake: return SDL_SCANCODE_SPACE;
    case GameKey::Camera: return SDL_SCANCODE_C;
    case GameKey::Back: return SDL_SCANCODE_UNKNOWN;
    }
    return SDL_SCANCODE_UNKNOWN;
}

SDL_Scancode KeyBindings::fixedKey(GameKey key)
{
    switch (key) {
    case GameKey::Accelerate: return SDL_SCANCODE_UP;
    case GameKey::Brake: return SDL_SCANCODE_DOWN;
    case GameKey::SteerLeft: return SDL_SCANCODE_LEFT;
    case GameKey::SteerRight: return SDL_SCANCODE_RIGHT;
    case GameKey::Back: return SDL_SCANCODE_ESCAPE;
    case GameKey::Handbrake:
    case GameKey::Camera: break;
    }
    return SDL_SCANCODE_UNKNOWN;
}

bool KeyBindings::reserved(SDL_Scancode code)
{
    switch (code) {
    case SDL_SCANCODE_UP: case SDL_SCANCODE_DOWN: case SDL_SCANCODE_LEFT: case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_ESCAPE: case SDL_SCANCODE_TAB: case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_F1: case SDL_SCANCODE_F11: case SDL_SCANCODE_UNKNOWN:
        return true;
    default: return false;
    }
}

// Bound keys are looked up first, then the fixed ones. The two cannot clash, since bind() refuses
// each fixed key as reserved. Handbrake and Camera are left out of the second list because they
// have no fixed key.
std::optional<GameKey> KeyBindings::keyOf(SDL_Scancode code) const
{
    if (code == SDL_SCANCODE_UNKNOWN) return std::nullopt;
    for (std::size_t i = 0; i < kActions.size(); ++i)
        if (keys_[i] == code) return kActions[i];
    for (const GameKey key : {GameKey::Accelerate, GameKey::Brake, GameKey::SteerLeft, GameKey::SteerRight, GameKey::Back})
        if (fixedKey(key) == code) return key;
    return std::nullopt;
}

SDL_Scancode KeyBindings::bound(GameKey action) const
{
    const std::size_t i = slot(action);
    return i < keys_.size() ? keys_[i] : SDL_SCANCODE_UNKNOWN;
}

bool KeyBindings::bind(GameKey action, SDL_Scancode code)
{
    const std::size_t i = slot(action);
    if (i >= keys_.size() || reserved(code)) return false;
    // Swapping keeps two actions from ever sharing a key. With W on Accelerate and S on Brake,
    // binding S to Accelerate gives Brake W. The old key must be handed over before keys_[i] is
    // overwritten.
    for (SDL_Scancode& other : keys_)
        if (other == code) other = keys_[i];
    keys_[i] = code;
    return true;
}

void KeyBindings::reset()
{
    for (std::size_t i = 0; i < kActions.size(); ++i) keys_[i] = defaultKey(kActions[i]);
}

// These names are part of the saved format: changing one orphans the bindings players have stored.
// Camera keeps the name gameKeyName gives it.
std::string KeyBindings::storeKey(GameKey action)
{
    std::string name(screen::gameKeyName(action));
    if (action == GameKey::Accelerate) name = "accelerate";
    if (action == GameKey::Brake) name = "brake";
    if (action == GameKey::SteerLeft) name = "steer_left";
    if (action == GameKey::SteerRight) name = "steer_right";
    if (action == GameKey::Handbrake) name = "handbrake";
    return "busway.keys." + name;
}

void KeyBindings::load(const PreferenceStore& store)
{
    // Actions with nothing stored start from their defaults, whatever was bound before the load.
    reset();
    for (const GameKey action : kActions) {
        const std::string key = storeKey(action);
        if (!store.hasKey(key)) continue;
        const PreferenceStore::Value* value = store.find(key);
        const std::string* name = value != nullptr ? std::get_if<std::string>(value) : nullptr;
        const SDL_Scancode code = name != nullptr ? SDL_GetScancodeFromName(name->c_str()) : SDL_SCANCODE_UNKNOWN;
        // SDL gives SDL_SCANCODE_UNKNOWN for a name it does not know, and a value that is no
        // string is set to the same code above. As reserved() includes that code, one test catches
        // both of them as well as the menus' keys.
        if (reserved(code)) {
            Log::get().infof("{}: {} is not a key this action can take; using {}", key,
                             name != nullptr ? fmt::format("'{}'", *name) : std::string("a number"),
                             SDL_GetScancodeName(defaultKey(action)));
            continue;
        }
        // Another action's default may be this key: they swap, as a rebind does.
        bind(action, code);
    }
}

// Scancode names do not depend on the layout, so load() finds the same place on the keyboard after
// a layout change. The labels from keyLabel() would not do for this.
void KeyBindings::save(PreferenceStore& store) const
{
    for (std::size_t i = 0; i < kActions.size(); ++i) store.setString(storeKey(kActions[i]), SDL_GetScancodeName(keys_[i]));
}

std::string keyLabel(SDL_Scancode code)
{
    const SDL_Keycode key = SDL_GetKeyFromScancode(code);
    const char* name = key != SDLK_UNKNOWN ? SDL_GetKeyName(key) : "";
    // A place with no character or name on the current layout still gets a label, from its
    // scancode.
    return *name != '\0' ? name : SDL_GetScancodeName(code);
}

}  // namespace bw::render
