// The settings and controls panels and the menus' focus frame.
#include "render/WindowPanels.h"

#include "platform/audio/Volumes.h"
#include "platform/services/Audio.h"
#include "platform/services/Quality.h"
#include "platform/store/PreferenceStore.h"
#include "render/GlWindow.h"
#include "screen/PlayerInput.h"

#include <SDL.h>
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>

namespace bw::render {

using screen::GameKey;

namespace {

struct Size {
    int width, height;
    const char* label;
};
// All are 16:9. The labels follow the same pattern as the current size shown in the closed list.
constexpr std::array<Size, 5> kSizes{{{1024, 576, "1024 x 576"},
                                      {1280, 720, "1280 x 720"},
                                      {1600, 900, "1600 x 900"},
                                      {1920, 1080, "1920 x 1080"},
                                      {2560, 1440, "2560 x 1440"}}};

// What each action's gamepad control is.
const char* padControl(GameKey key)
{
    // Words for the controls panel only; changing one changes no input.
    switch (key) {
    case GameKey::Accelerate: return "Right trigger, left stick up";
    case GameKey::Brake: return "Left trigger, left stick down";
    case GameKey::SteerLeft: return "Left stick left";
    case GameKey::SteerRight: return "Left stick right";
    case GameKey::Handbrake: return "X";
    case GameKey::Camera: return "Y";
    case GameKey::Back: return "Start (B on the menus)";
    }
    return "";
}

// False both when nothing is at the path and when the object or one of its parents is switched
// off.
bool activeAt(const World& world, const char* path)
{
    const ObjRef o = world.findByPath(path);
    const GameObject* g = o.tryGet();
    return g != nullptr && g->activeInHierarchy();
}

// Must come right before the ImGui::Begin it is meant for. ImGuiCond_Always places the window
// again each frame, so it stays centred when the size changes: 520 x 560 in 1280 x 720 lands at
// (380, 80).
void centreNext(int width, int height, float w, float h)
{
    ImGui::SetNextWindowPos(ImVec2((width - w) / 2, (height - h) / 2), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
}

}  // namespace

WindowPanels::WindowPanels(WindowSettings& settings, PreferenceStore& store, GlWindow& window)
    : settings_(settings), store_(store), window_(window)
{
}

// True while the main menu or either pause panel is active. The paths must match the scenes'
// object names, letter case included; a path that finds nothing just counts as not shown.
bool WindowPanels::menuShown(const World& world)
{
    return activeAt(world, "CANVAS/MainMenu_Panel") || activeAt(world, "Canvas/Pause_Panel") ||
           activeAt(world, "Canvas/PausePanel");
}

// Also ends a wait for a key. Otherwise takeKey would go on swallowing keys with no panel on
// screen, and the next press would be bound.
void WindowPanels::close()
{
    panel_ = Panel::None;
    rebinding_.reset();
    rebindNote_.clear();
}

void WindowPanels::save()
{
    settings_.save(store_);
}

// Only records a switch that has already happened; it does not touch the window itself.
void WindowPanels::fullscreenChanged(bool fullscreen)
{
    settings_.fullscreen = fullscreen;
    save();
}

// Nothing is stored here: within these panels, settings_.size changes only when a size is picked
// from the list.
void WindowPanels::sizeChanged(int, int) {}

// Returns true when the key was used up by a rebind in progress, so the caller should not pass it
// on. Outside a rebind every event is left alone.
bool WindowPanels::takeKey(const SDL_Event& e)
{
    if (!rebinding_ || (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP)) return false;
    // Releases are swallowed without ending the wait, such as that of a key already down when the
    // rebind began.
    if (e.type == SDL_KEYUP) return true;
    const SDL_Scancode code = e.key.keysym.scancode;
    // Must be tested before bind(), which would refuse Escape as reserved and show the note
    // instead of cancelling.
    if (code == SDL_SCANCODE_ESCAPE) {
        rebindNote_.clear();
    } else if (!settings_.keys.bind(*rebinding_, code)) {
        // rebinding_ stays set, so the next press is another try at the same action. The note
        // stays until a key is accepted, Escape is pressed or the panel closes.
        rebindNote_ = fmt::format("{} is kept for the menus; choose another key", keyLabel(code));
        return true;
    } else {
        rebindNote_.clear();
        save();
    }
    // Reached after both a cancel and a successful bind; from here on keys go to the game and
    // menus again.
    rebinding_.reset();
    return true;
}

// Runs every frame the panel is open. Each widget shows the current setting and, in the frame it
// is changed, applies or stores it at once; there is no separate confirm step.
void WindowPanels::settingsPanel(World& world)
{
    if (ImGui::CollapsingHeader("Window", ImGuiTreeNodeFlags_DefaultOpen)) {
        int w = 0, h = 0;
        // Asked of the window each frame, so a size reached by dragging is shown too. One that is
        // not in kSizes, say 1300 x 700, appears as the current value with no row marked.
        SDL_GetWindowSize(window_.sdl(), &w, &h);
        const std::string current = fmt::format("{} x {}", w, h);
        // A size cannot be picked in full screen. The matching EndDisabled sits outside the
        // combo's block because it must run whether or not the list is open.
        ImGui::BeginDisabled(settings_.fullscreen);
        if (ImGui::BeginCombo("Size", current.c_str())) {
            for (const Size& s : kSizes) {
                if (ImGui::Selectable(s.label, s.width == w && s.height == h)) {
                    SDL_SetWindowSize(window_.sdl(), s.width, s.height);
                    settings_.size = std::pair{s.width, s.height};
                    save();
                }
            }
            ImGui::EndCombo();
        }
        ImGui::EndDisabled();
        bool full = window_.fullscreen();
        if (ImGui::Checkbox("Full screen (F11)", &full)) {
            window_.toggleFullscreen();
            // Stores what the window reports after the toggle rather than the ticked value, so the
            // setting follows the real state.
            fullscreenChanged(window_.fullscreen());
        }
    }
    if (ImGui::CollapsingHeader("Graphics", ImGuiTreeNodeFlags_DefaultOpen)) {
        // A negative quality means automatic; from 0 up it is an index into the presets. The test
        // must come first, as presetAt is meant for levels.
        const std::string shown =
            settings_.quality < 0 ? std::string("Automatic (from the device's memory)") : Quality::presetAt(settings_.quality).name;
        if (ImGui::BeginCombo("Quality", shown.c_str())) {
            if (ImGui::Selectable("Automatic (from the device's memory)", settings_.quality < 0)) {
                settings_.quality = -1;
                save();
            }
            for (int level = 0; level < Quality::levelCount; ++level) {
                if (ImGui::Selectable(Quality::presetAt(level).name.c_str(), settings_.quality == level)) {
                    settings_.quality = level;
                    save();
                }
            }
            ImGui::EndCombo();
        }
        // Smooth edges cost a software renderer each sample again: off there unless chosen.
        const std::array<std::pair<int, const char*>, 5> modes{{
            {-1, "Automatic (the quality's; off in software)"}, {0, "Off"}, {2, "2x"}, {4, "4x"}, {8, "8x"}}};
        // A stored value that is not in the table, such as 3, is shown as automatic with no row
        // marked, and stays as it is until the player picks one.
        const auto chosen = std::find_if(modes.begin(), modes.end(), [&](const auto& m) { return m.first == settings_.antiAliasing; });
        if (ImGui::BeginCombo("Anti-aliasing", chosen != modes.end() ? chosen->second : modes[0].second)) {
            for (const auto& [samples, label] : modes)
                if (ImGui::Selectable(label, settings_.antiAliasing == samples)) {
                    settings_.antiAliasing = samples;
                    save();
                }
            ImGui::EndCombo();
        }
    }
    if (ImGui::CollapsingHeader("Sound", ImGuiTreeNodeFlags_DefaultOpen)) {
        // Each is saved and heard from the next frame's mix.
        const std::array<std::pair<const char*, std::pair<int*, VolumeChannel>>, 3> sliders{{
            {"Master volume", {&settings_.masterVolume, VolumeChannel::Master}},
            {"Effects volume", {&settings_.effectsVolume, VolumeChannel::Effects}},
            {"Music volume", {&settings_.musicVolume, VolumeChannel::Music}},
        }};
        Audio* audio = world.system<Audio>();
        // Each entry points at the setting itself, so SliderInt writes the new value straight into
        // settings_ before the branch below runs. While a slider is dragged this happens on each
        // frame its value changes.
        for (const auto& [label, slider] : sliders)
            if (ImGui::SliderInt(label, slider.first, 0, 100)) {
                // With an Audio system in the world, setVolume gets both the system and the store.
                // Without one there is nothing to hear, so the value is just saved with the other
                // settings.
                if (audio != nullptr)
                    sound::setVolume(*audio, store_, slider.second, *slider.first);
                else
                    save();
            }
    }
    if (ImGui::CollapsingHeader("Keys", ImGuiTreeNodeFlags_DefaultOpen)) {
        if (ImGui::BeginTable("keys", 2)) {
            for (const GameKey action : KeyBindings::kActions) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(std::string(screen::gameKeyAction(action)).c_str());
                ImGui::TableNextColumn();
                const std::string label = rebinding_ == action ? std::string("press a key (Escape keeps it)")
                                                               : keyLabel(settings_.keys.bound(action));
                // ImGui shows the text before ## and uses the whole string as the button's
                // identity, so the action's number keeps buttons apart even if two labels read the
                // same. The click only starts the wait; takeKey does the binding.
                if (ImGui::Button(fmt::format("{}##{}", label, static_cast<int>(action)).c_str(), ImVec2(-1, 0)))
                    rebinding_ = action;
            }
            ImGui::EndTable();
        }
        // The note goes through "%s" because a key's label can itself be a percent sign, which
        // would be read as a format.
        if (!rebindNote_.empty()) ImGui::TextColored(ImVec4(1, 0.7f, 0.3f, 1), "%s", rebindNote_.c_str());
        ImGui::TextDisabled("The arrow keys and Escape always work too.");
        if (ImGui::Button("Reset keys")) {
            settings_.keys.reset();
            // A wait left running would bind the next press over the fresh defaults.
            rebinding_.reset();
            save();
        }
    }
}

void WindowPanels::controlsPanel()
{
    // EndTable may only be called when BeginTable returned true, so this leaves the function at
    // once.
    if (!ImGui::BeginTable("controls", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV)) return;
    ImGui::TableSetupColumn("Action");
    ImGui::TableSetupColumn("Keys");
    ImGui::TableSetupColumn("Gamepad");
    ImGui::TableHeadersRow();
    const auto row = [](const std::string& action, const std::string& keys, const std::string& pad) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(action.c_str());
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(keys.c_str());
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(pad.c_str());
    };
    for (const GameKey action : KeyBindings::kActions) {
        // Read from the live bindings, so a rebind shows up here without further work. With the
        // defaults on a US layout, Accelerate reads "W or Up".
        std::string keys = keyLabel(settings_.keys.bound(action));
        if (const SDL_Scancode fixed = KeyBindings::fixedKey(action); fixed != SDL_SCANCODE_UNKNOWN)
            keys += " or " + keyLabel(fixed);
        row(std::string(screen::gameKeyAction(action)), keys, padControl(action));
    }
    // Back is not in kActions, so the loop above skips it and its row is written by hand. The rows
    // after it are plain text too and must be kept in step with the real controls.
    row(std::string(screen::gameKeyAction(GameKey::Back)), "Escape", padControl(GameKey::Back));
    row("Move between buttons", "Arrow keys, Tab", "D-pad, left stick");
    row("Press the button", "Enter", "A");
    row("Full screen", "F11", "");
    row("Developer overlay", "F1", "");
    ImGui::EndTable();
}

// Returns true when the small buttons or a panel were drawn. The focus frame alone does not count,
// so the result can be false with the frame on screen.
bool WindowPanels::draw(World& world, int width, int height)
{
    // The menus' focus, a frame around the focused button.
    if (const auto r = screen::MenuFocus::of(world).shown(world, width, height)) {
        // The focus rectangle's y counts up from the bottom, while ImGui counts down from the top.
        // With height 720, y 100 and a button 50 high, top is 570, and the frame, 4 pixels outside
        // the button, runs from 566 to 624.
        const float top = static_cast<float>(height - r->y - r->height);
        ImGui::GetForegroundDrawList()->AddRect(ImVec2(static_cast<float>(r->x) - 4, top - 4),
                                                ImVec2(static_cast<float>(r->x + r->width) + 4,
                                                       static_cast<float>(top + r->height) + 4),
                                                IM_COL32(255, 230, 60, 255), 6, 0, 4);
    }
    // The menu only matters while no panel is open: an open panel stays until it is closed, even
    // if the menu behind it goes away.
    if (panel_ == Panel::None && !menuShown(world)) return false;
    if (panel_ == Panel::None) {
        // Two small buttons at the bottom centre, clear of the corners' ads and the menus' titles.
        ImGui::SetNextWindowPos(ImVec2(width / 2.0f, height - 6.0f), ImGuiCond_Always, ImVec2(0.5f, 1));
        ImGui::SetNextWindowBgAlpha(0.55f);
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
        if (ImGui::Begin("##window-buttons", nullptr, flags)) {
            // The click only sets panel_; the panel itself first appears in the next frame, since
            // this branch returns after the buttons.
            if (ImGui::Button("Options")) panel_ = Panel::Settings;
            ImGui::SameLine();
            if (ImGui::Button("Controls")) panel_ = Panel::Controls;
        }
        ImGui::End();
        return true;
    }
    const bool settings = panel_ == Panel::Settings;
    centreNext(width, height, settings ? 520.0f : 640.0f, settings ? 560.0f : 400.0f);
    // Cleared by ImGui when the title bar's cross is clicked, or by the button at the bottom; both
    // lead to the one close() below.
    bool keepOpen = true;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize;
    if (ImGui::Begin(settings ? "Options" : "Controls", &keepOpen, flags)) {
        if (settings) settingsPanel(world); else controlsPanel();
        ImGui::Separator();
        if (ImGui::Button("Close (Escape)")) keepOpen = false;
    }
    // End must be called even when Begin returned false, unlike the tables and combos above.
    ImGui::End();
    if (!keepOpen) close();
    return true;
}

}  // namespace bw::render
