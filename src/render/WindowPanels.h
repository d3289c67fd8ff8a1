#pragma once
// The window's own panels, drawn with Dear ImGui over the game: a Settings
// and a Controls button while the main menu or a pause panel is up, the
// settings panel (window size and full screen, graphics quality and
// anti-aliasing, the three volumes, key bindings with a reset), the controls
// panel listing the keys and gamepad buttons in use, and the menus' keyboard
// and gamepad focus as a frame around the focused button.
#include "platform/runtime/World.h"
#include "render/WindowSettings.h"

#include <SDL_events.h>

#include <optional>
#include <string>

namespace bw {
class PreferenceStore;
}

namespace bw::render {

class GlWindow;

class WindowPanels {
public:
    WindowPanels(WindowSettings& settings, PreferenceStore& store, GlWindow& window);

    // Draws inside the frame's ImGui frame; true when it drew anything the
    // pointer may use.
    bool draw(World& world, int width, int height);
    // A panel is open: it takes the pointer and the keys.
    bool open() const { return panel_ != Panel::None; }
    void close();
    // The key a rebind waits for (Escape cancels); true when taken.
    bool takeKey(const SDL_Event& e);
    void fullscreenChanged(bool fullscreen);
    void sizeChanged(int width, int height);

    // The main menu or a pause panel is up, so the buttons show.
    static bool menuShown(const World& world);

private:
    enum class Panel { None, Settings, Controls };
    void settingsPanel(World& world);
    void controlsPanel();
    void save();

    WindowSettings& settings_;
    PreferenceStore& store_;
    GlWindow& window_;
    Panel panel_ = Panel::None;
    std::optional<screen::GameKey> rebinding_;
    std::string rebindNote_;
};

}  // namespace bw::render
