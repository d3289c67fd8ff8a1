// Setting up Dear ImGui and GL, drawing each frame's layers, and writing
// screenshots as PNG.
#include "render/FrameRenderer.h"

#include "render/SceneRenderer.h"
#include "render/TextureCache.h"
#include "screen/UiLayout.h"
#include "render/UiPainter.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <system_error>

namespace bw::render {

namespace {
// Texts are drawn from one atlas size, scaled; large enough for titles.
constexpr float kAtlasFontSize = 48;
constexpr float kOverlayFontSize = 15;
}  // namespace

FrameRenderer::FrameRenderer(GlWindow& window) : window_(window)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written beside the game
    io.LogFilename = nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(interfaceFontFile(), ec)) {
        ImGui::DestroyContext();
        throw screen::RenderError(fmt::format("the interface font '{}' is missing (Debian package fonts-dejavu-core)",
                                      interfaceFontFile()));
    }
    io.Fonts->AddFontFromFileTTF(interfaceFontFile(), kOverlayFontSize);
    ImFont* font = io.Fonts->AddFontFromFileTTF(interfaceFontFile(), kAtlasFontSize);
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window.sdl(), window.glContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    try {
        textures_ = std::make_unique<TextureCache>();
        scene_ = std::make_unique<SceneRenderer>(*textures_);
    } catch (const std::exception& e) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        throw screen::RenderError(e.what());
    }
    painter_ = std::make_unique<UiPainter>(*textures_, font);
}

FrameRenderer::~FrameRenderer()
{
    painter_.reset();
    scene_.reset();
    textures_.reset();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool FrameRenderer::overlayEvent(const SDL_Event& event)
{
    if (!overlayShown_ && !panelsShown_) return false;
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    const bool mouse = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
                       event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL;
    const bool keys = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
    return (mouse && io.WantCaptureMouse) || (keys && io.WantCaptureKeyboard);
}

void FrameRenderer::draw(World& world, const PreferenceStore* store, bool devOverlay, const FrameStats& stats,
                         const std::function<bool(int width, int height)>& panels)
{
    const int w = window_.width(), h = window_.height();
    const SceneView view = gatherScene(world, h > 0 ? static_cast<double>(w) / h : 1);
    meshesDrawn_ = view.instanceCount;
    scene_->draw(view, w, h);

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    ImGui::NewFrame();
    painter_->paint(screen::layoutCanvases(world, w, h), w, h);
    painter_->paintAds(ads_.banners(world, w, h), ads_.fullScreen(world, w, h), w, h);
    panelsShown_ = panels && panels(w, h);
    overlayShown_ = devOverlay;
    if (devOverlay) drawDevOverlay(world, store, stats);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool writePng(const std::filesystem::path& file, const screen::Pixels& pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0) return false;
    return stbi_write_png(file.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4) != 0;
}

}  // namespace bw::render
