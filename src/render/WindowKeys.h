#pragma once
// The window's keys by their place on the keyboard (scancodes), so W A S D
// drive from the same places on any layout: the arrows, Escape, C and space
// always, and one key per driving action the player may rebind. Bindings are
// saved under busway.keys.<action> as the key's name; a stored name that is
// no key, or a key reserved for the menus, falls back to the default with
// one log line.
#include "screen/PlayerInput.h"

#include <SDL_scancode.h>

#include <array>
#include <optional>
#include <string>

namespace bw {
class PreferenceStore;
}

namespace bw::render {

class KeyBindings {
public:
    // The actions a player may bind a key to, in the order the panels list them.
    static constexpr std::array<screen::GameKey, 6> kActions{
        screen::GameKey::Accelerate, screen::GameKey::Brake,     screen::GameKey::SteerLeft,
        screen::GameKey::SteerRight, screen::GameKey::Handbrake, screen::GameKey::Camera};

    KeyBindings();

    // The game key at this place on the keyboard: the action's bound key, or
    // the fixed arrows and Escape.
    std::optional<screen::GameKey> keyOf(SDL_Scancode code) const;
    // The key bound to a rebindable action.
    SDL_Scancode bound(screen::GameKey action) const;
    // The fixed key that also does it (the arrows, Escape), or SDL_SCANCODE_UNKNOWN.
    static SDL_Scancode fixedKey(screen::GameKey key);
    static SDL_Scancode defaultKey(screen::GameKey action);
    // A key the menus and the window keep for themselves (arrows, Escape,
    // Tab, Enter, F1, F11) cannot be bound.
    static bool reserved(SDL_Scancode code);

    // Binds the key to the action; an action that had it takes the action's
    // old key in exchange. False for a reserved key or one not rebindable.
    bool bind(screen::GameKey action, SDL_Scancode code);
    void reset();

    void load(const PreferenceStore& store);
    void save(PreferenceStore& store) const;
    // "busway.keys.accelerate", ...
    static std::string storeKey(screen::GameKey action);

private:
    std::array<SDL_Scancode, kActions.size()> keys_{};
};

// The key's label on this keyboard's layout ("Z" for the W place on AZERTY).
std::string keyLabel(SDL_Scancode code);

}  // namespace bw::render
