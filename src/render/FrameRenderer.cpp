// Setting up Dear ImGui and GL, drawing each frame's layers, and writing
// screenshots as PNG.
#include "render/FrameRenderer.h"
#include "render/Gl.h"

#include "render/DrivingHud.h"
#include "render/SceneRenderer.h"
#include "render/TextureCache.h"
#include "screen/UiLayout.h"
#include "render/UiPainter.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/TextFile.h"
#include "platform/services/Quality.h"
#include "platform/store/PreferenceStore.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <stb_image_write.h>

#include <chrono>
#include <system_error>

namespace bw::render {

namespace {
// Profiling state belongs to the module, not to a FrameRenderer, so every renderer shares this
// switch and this one record.
bool profiling = false;
FrameProfile profile;

// Returns the milliseconds since t and moves t to now, so calls in a row measure back-to-back
// parts with no gap.
double msSince(std::chrono::steady_clock::time_point& t)
{
    // GL commands are queued and may run later; waiting here charges their cost to the part that
    // issued them. Without it the times would mostly show how long the calls took to submit.
    if (profiling) glFinish();
    const auto now = std::chrono::steady_clock::now();
    const double out = std::chrono::duration<double, std::milli>(now - t).count();
    t = now;
    return out;
}

// Texts are drawn from one atlas size, scaled; large enough for titles.
constexpr float kAtlasFontSize = 48;
// The developer overlay's text has its own atlas size, so it is not scaled down from the large
// one.
constexpr float kOverlayFontSize = 15;

// Raindrops on the lens, under the interface: a pale translucent bead with
// a darker lower rim and a small highlight, as light bends through water.
void drawLensDrops(const std::vector<SceneView::LensDrop>& drops, int width, int height)
{
    if (drops.empty()) return;
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    // Opacity times the layer's share, clamped before it becomes a byte: opacity 0.5 with share
    // 0.28 gives 0.14, so 35.
    const auto alpha = [](double opacity, double share) { return static_cast<int>(std::clamp(opacity * share, 0.0, 1.0) * 255); };
    for (const SceneView::LensDrop& d : drops) {
        // Positions are fractions of the screen, but the radius is a fraction of the height alone,
        // so drops stay round at any aspect ratio.
        const ImVec2 c(static_cast<float>(d.x * width), static_cast<float>(d.y * height));
        const float r = std::max(1.5f, static_cast<float>(d.radius * height));
        // The order of the three circles matters: the dark one sits slightly lower, and the
        // smaller pale one over it leaves the rim showing mainly at the bottom. The highlight goes
        // last, up and to the left.
        list.AddCircleFilled(ImVec2(c.x, c.y + r * 0.12f), r, IM_COL32(30, 40, 55, alpha(d.opacity, 0.28)), 20);
        list.AddCircleFilled(c, r * 0.9f, IM_COL32(205, 220, 235, alpha(d.opacity, 0.3)), 20);
        list.AddCircleFilled(ImVec2(c.x - r * 0.3f, c.y - r * 0.35f), r * 0.25f, IM_COL32(255, 255, 255, alpha(d.opacity, 0.7)), 10);
    }
}

}  // namespace

// Builds in dependency order: ImGui context, fonts, backends, then the GL objects. A constructor
// that throws never gets its destructor run, so each failure path here undoes by hand what has
// been started so far.
FrameRenderer::FrameRenderer(GlWindow& window) : window_(window)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written beside the game
    io.LogFilename = nullptr;
    std::error_code ec;
    // Checked before ImGui sees the path, because a missing font would trip an assertion there.
    // The backends have not started yet, so only the context has to go.
    if (!std::filesystem::is_regular_file(interfaceFontFile(), ec)) {
        ImGui::DestroyContext();
        throw screen::RenderError(fmt::format("the interface font '{}' is missing (Debian package fonts-dejavu-core)",
                                      interfaceFontFile()));
    }
    // ImGui takes the first font added as its default, so the small one must come first; the large
    // one is passed on explicitly to the painter and the HUD.
    io.Fonts->AddFontFromFileTTF(interfaceFontFile(), kOverlayFontSize);
    ImFont* font = io.Fonts->AddFontFromFileTTF(interfaceFontFile(), kAtlasFontSize);
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window.sdl(), window.glContext());
    ImGui_ImplOpenGL3_Init(gl::kVersionLine);
    try {
        textures_ = std::make_unique<TextureCache>();
        // The scene renderer is given the texture cache by reference, so the cache has to exist
        // first.
        scene_ = std::make_unique<SceneRenderer>(*textures_);
    } catch (const std::exception& e) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        throw screen::RenderError(e.what());
    }
    painter_ = std::make_unique<UiPainter>(*textures_, font);
    font_ = font;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString can return null, and building a std::string from null is undefined.
    const std::string name = renderer != nullptr ? renderer : "";
    // A case-sensitive search for the names of software renderers; a match makes draw choose no
    // multisampling unless a sample count has been set.
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software"})
        if (name.find(software) != std::string::npos) softwareGl_ = true;
}

FrameRenderer::~FrameRenderer()
{
    // Reverse order of construction: the painter and the scene renderer were given the texture
    // cache, so it goes after them, and ImGui's context goes after its backends.
    painter_.reset();
    scene_.reset();
    textures_.reset();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool FrameRenderer::overlayEvent(const SDL_Event& event)
{
    // Both flags come from the last drawn frame. While neither the overlay nor a panel was up,
    // ImGui gets no events and the game keeps them all.
    if (!overlayShown_ && !panelsShown_) return false;
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    const bool mouse = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
                       event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL;
    const bool keys = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
    // Other kinds of event, such as window events, reach ImGui too but are still left for the
    // caller.
    return (mouse && io.WantCaptureMouse) || (keys && io.WantCaptureKeyboard);
}

// Gathers the scene once and uses that view for the 3D pass, the lens drops and the HUD, so all
// three agree on the camera. The 3D pass goes first; everything after it is collected in one ImGui
// frame and drawn over it at the end.
void FrameRenderer::draw(World& world, const PreferenceStore* store, bool devOverlay, const FrameStats& stats,
                         const std::function<bool(int width, int height)>& panels)
{
    const int w = window_.width(), h = window_.height();
    auto t = std::chrono::steady_clock::now();
    // A window with no height gets an aspect ratio of 1 instead of a division by zero.
    const SceneView view = gatherScene(world, h > 0 ? static_cast<double>(w) / h : 1);
    meshesDrawn_ = view.instanceCount;
    if (profiling) profile.gatherMs = msSince(t);
    int samples = antiAliasing_;
    // Only a negative setting is resolved here; an explicit count is used as it is, even on a
    // software renderer.
    if (samples < 0) {
        const Quality* q = world.system<Quality>();
        samples = softwareGl_ || q == nullptr ? 0 : q->preset().antiAliasing;
    }
    scene_->draw(view, w, h, samples);
    if (profiling) {
        profile.sceneMs = msSince(t);
        profile.shadowMs = scene_->lastStats().shadowMs;
        // The time just measured covers the whole 3D pass, so the shadow part is taken out: 10 ms
        // with 3 ms of shadows leaves 7.
        profile.sceneMs -= profile.shadowMs;
        profile.triangles = scene_->lastStats().triangles;
        profile.drawCalls = scene_->lastStats().drawCalls;
        profile.instances = view.instanceCount;
    }

    // The first call creates the backend's GL objects, the font texture among them, so it must
    // come before the atlas pixels are freed.
    ImGui_ImplOpenGL3_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // The font atlas is on the GL from the first frame: its pixels need not stay in memory too.
    if (io.Fonts->TexPixelsAlpha8 != nullptr || io.Fonts->TexPixelsRGBA32 != nullptr) io.Fonts->ClearTexData();
    ImGui_ImplSDL2_NewFrame();
    // Set after the SDL backend, which fills in its own display size, and before NewFrame, which
    // reads it. ImGui's coordinates then match the w and h the layers are laid out with.
    io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    ImGui::NewFrame();
    drawLensDrops(view.lensDrops, w, h);
    drawHud(readHud(world, store), view, font_, w, h);
    painter_->paint(screen::layoutCanvases(world, w, h), w, h);
    painter_->paintAds(ads_.banners(world, w, h), ads_.fullScreen(world, w, h), w, h);
    if (store != nullptr) drawSaveNotice(world, *store, w);
    // Kept for overlayEvent; without a panels function it is false.
    panelsShown_ = panels && panels(w, h);
    overlayShown_ = devOverlay;
    if (devOverlay) drawDevOverlay(world, store, stats);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (profiling) profile.interfaceMs = msSince(t);
}

// Turning profiling off leaves the last measured values in the record.
void setFrameProfiling(bool on)
{
    profiling = on;
    setShadowProfiling(on);
}

// The reference is to the shared record, which the next profiled frame overwrites; copy it to keep
// a frame's numbers.
const FrameProfile& lastFrameProfile()
{
    return profile;
}

int FrameRenderer::samplesDrawn() const
{
    return scene_->samples();
}

long long FrameRenderer::trianglesDrawn() const
{
    return scene_->lastStats().triangles;
}

int FrameRenderer::drawCalls() const
{
    return scene_->lastStats().drawCalls;
}

// The first time the save file refuses a commit the player is told, once,
// at the top of the screen for some seconds; the store keeps the progress
// in memory and retries.
void FrameRenderer::drawSaveNotice(World& world, const PreferenceStore& store, int width)
{
    constexpr double kNoticeSeconds = 8;
    const double now = world.time().deviceTime();
    // Negative means no notice yet. The first refusal sets the end time, for example 108 when it
    // comes at 100, and nothing resets it, so this branch, with its log line, runs to its end once
    // per renderer.
    if (noticeUntil_ < 0) {
        if (store.refusedCount() == 0) return;
        noticeUntil_ = now + kNoticeSeconds;
        Log::get().errorf("Progress cannot be saved to '{}'; told the player, retrying", store.file().string());
    }
    if (now >= noticeUntil_) return;
    // The pivot of 0.5 centres the window on that x whatever width the text gives it.
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(width) / 2, 12), ImGuiCond_Always, ImVec2(0.5f, 0));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.6f, 0.05f, 0.05f, 0.95f));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                        ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    if (ImGui::Begin("##save-notice", nullptr, kFlags)) {
        ImGui::SetWindowFontScale(1.5f);
        ImGui::TextUnformatted("Progress cannot be saved: the save file refuses writes.");
        ImGui::TextUnformatted("The game keeps your progress for now and keeps trying.");
    }
    // ImGui wants End after every Begin, even one that returned false, and the pop count must
    // match the two colours pushed.
    ImGui::End();
    ImGui::PopStyleColor(2);
}

void writePng(const std::filesystem::path& file, const screen::Pixels& pixels)
{
    auto refuse = [&](const std::string& why) {
        return screen::RenderError(fmt::format("cannot write the screenshot '{}': {}", file.string(), why));
    };
    if (pixels.width <= 0 || pixels.height <= 0) throw refuse("the screen has no pixels");
    std::string png;
    // The encoder may hand over its output in several pieces, so each is appended.
    const auto append = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    // Four bytes per pixel and rows without padding, hence the stride of width * 4.
    if (stbi_write_png_to_func(append, &png, pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4) == 0)
        throw refuse("the image could not be encoded");
    try {
        // The image is fully encoded in memory before the file is touched, so an encoding failure
        // leaves an existing file as it was.
        writeFileReplacing(file, png);
    } catch (const FileWriteError& e) {
        throw refuse(e.why());
    }
}

}  // namespace bw::render
