// Drawing the developer overlay's windows with Dear ImGui.
#include "render/DevOverlay.h"

#include "platform/store/PreferenceStore.h"

#include <fmt/format.h>
#include <imgui.h>

#include <variant>

namespace bw::render {

namespace {

// Draws one window with the frame figures, the object tree and the saved preferences, reading the
// world without changing it. drawDevOverlay starts at the root objects, and objectNode recurses
// into the children of opened nodes only, so a closed branch is not walked. The calls belong
// between ImGui's NewFrame and Render.
void objectNode(const GameObject& o)
{
    // ImGui hides what follows ## but hashes the whole label, so the address keeps objects of the
    // same name apart.
    const std::string label = fmt::format("{}{}##{}", o.name(), o.activeSelf() ? "" : " (inactive)",
                                          static_cast<const void*>(&o));
    const ImVec4 shade = o.activeInHierarchy() ? ImVec4(1, 1, 1, 1) : ImVec4(0.55f, 0.55f, 0.55f, 1);
    ImGui::PushStyleColor(ImGuiCol_Text, shade);
    const bool open = ImGui::TreeNode(label.c_str());
    // Popped before the early return, so the style stack stays balanced for closed nodes too.
    ImGui::PopStyleColor();
    if (!open) return;
    for (const auto& c : o.components())
        ImGui::BulletText("%s%s", c->typeName().c_str(), c->enabled() ? "" : " (disabled)");
    for (const ObjRef child : o.children())
        if (const GameObject* g = child.tryGet()) objectNode(*g);
    ImGui::TreePop();
}

}  // namespace

void drawDevOverlay(const World& world, const PreferenceStore* store, const FrameStats& stats)
{
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(420, 520), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (!ImGui::Begin("Developer (F1)")) {
        // ImGui needs End after each Begin, even when Begin returns false for a collapsed window.
        ImGui::End();
        return;
    }
    ImGui::Text("frame %.2f ms (drawing %.2f ms), %d meshes", stats.frameMs, stats.drawMs, stats.meshes);
    ImGui::Text("scene %s, frame %llu, game time %.2f s", stats.scene.c_str(),
                static_cast<unsigned long long>(world.time().frameCount()), world.time().time());
    if (ImGui::CollapsingHeader("Scene tree", ImGuiTreeNodeFlags_DefaultOpen))
        for (const ObjRef root : world.roots())
            if (const GameObject* g = root.tryGet()) objectNode(*g);
    if (store != nullptr && ImGui::CollapsingHeader("Saved preferences")) {
        for (const auto& [key, value] : store->entries()) {
            // An entry that is not an int is read as a string; std::get throws if it holds
            // anything else.
            if (const int* i = std::get_if<int>(&value))
                ImGui::Text("%s = %d", key.c_str(), *i);
            else
                ImGui::Text("%s = \"%s\"", key.c_str(), std::get<std::string>(value).c_str());
        }
    }
    ImGui::End();
}

}  // namespace bw::render
