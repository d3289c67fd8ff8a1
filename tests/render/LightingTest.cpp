// The lit colour a known material shows under a known light, offscreen: the
// content's sRGB colours are lit as linear light and written back as sRGB
// once (not twice, not never), and multisampling smooths an edge.
#include "support/TempDir.h"
#include "platform/runtime/Log.h"
#include "platform/services/Camera.h"
#include "platform/services/Light.h"
#include "platform/services/MeshRenderer.h"
#include "platform/services/RenderSettings.h"
#include "platform/services/Services.h"
#include "render/FrameRenderer.h"
#include "render/GlWindow.h"
#include "render/SceneRenderer.h"
#include "render/TextureCache.h"

#include <gtest/gtest.h>

namespace bw::test {
namespace {

constexpr int kSize = 64;

struct Rgb {
    int r, g, b;
};

class Lighting : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::get().setEcho(false);
        ServiceOptions options;
        options.contentDir = fs::path(BUSWAY_SOURCE_DIR) / "content";
        installServices(world_, options);
        ObjRef eye = world_.createObject("Eye");
        eye->addComponent<Camera>().backgroundColor = {0, 0, 0, 1};
        // A wall square to the camera, lit head-on by the sun behind the camera.
        wall_ = world_.createObject("Wall");
        wall_->setPosition({0, 0, 4});
        MeshRenderer& mesh = wall_->addComponent<MeshRenderer>();
        mesh.size = {10, 10, 0.2};
        material_ = std::make_shared<Material>("Wall");
        mesh.material = material_;
        sun_ = &world_.createObject("Sun")->addComponent<Light>();
        RenderSettings& settings = *world_.system<RenderSettings>();
        settings.setAmbientSkyColor({0, 0, 0, 1});
        window_ = std::make_unique<render::GlWindow>(screen::WindowOptions{kSize, kSize, false, true, "lighting"});
        textures_ = std::make_unique<render::TextureCache>();
        renderer_ = std::make_unique<render::SceneRenderer>(*textures_);
    }
    void TearDown() override
    {
        renderer_.reset();
        textures_.reset();
        window_.reset();
        Log::get().setEcho(true);
    }

    screen::Pixels draw(int samples = 0)
    {
        renderer_->draw(render::gatherScene(world_, 1), kSize, kSize, samples);
        return window_->readPixels();
    }
    static Rgb at(const screen::Pixels& p, int x, int y)
    {
        const std::uint8_t* c = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
        return {c[0], c[1], c[2]};
    }

    World world_;
    ObjRef wall_;
    MaterialRef material_;
    Light* sun_ = nullptr;
    TempDir dir_;
    std::unique_ptr<render::GlWindow> window_;
    std::unique_ptr<render::TextureCache> textures_;
    std::unique_ptr<render::SceneRenderer> renderer_;
};

// Each expected value is sRGB(linear(colour) x linear(light) x intensity):
// lit in gamma space, or encoded twice, or a colour not decoded, each lands
// tens of levels away.
TEST_F(Lighting, AKnownColourUnderAKnownLightGivesItsSrgbValue)
{
    // A file texture of mid-grey texels (128), as a painter writes it.
    screen::Pixels grey{4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 128)};
    for (std::size_t i = 3; i < grey.rgba.size(); i += 4) grey.rgba[i] = 255;
    const fs::path file = dir_.path() / "grey.png";
    render::writePng(file, grey);
    auto texture = std::make_shared<Texture>();
    texture->name = "grey";
    texture->file = file;
    texture->width = texture->height = 4;

    struct Case {
        const char* what;
        Color colour;
        bool textured;
        Color light;
        double intensity;
        Rgb expected;
    };
    const Case cases[] = {
        {"mid-grey under half the white light", {0.5, 0.5, 0.5, 1}, false, {1, 1, 1, 1}, 0.5, {92, 92, 92}},
        {"a mid-grey texture under half the white light", {1, 1, 1, 1}, true, {1, 1, 1, 1}, 0.5, {92, 92, 92}},
        {"mid-grey under a mid-grey light", {0.5, 0.5, 0.5, 1}, false, {0.5, 0.5, 0.5, 1}, 1, {60, 60, 60}},
        {"a colour under the full white light is itself", {0.8, 0.4, 0.2, 1}, false, {1, 1, 1, 1}, 1, {204, 102, 51}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        material_->setColor(c.colour);
        material_->setMainTexture(c.textured ? texture : nullptr);
        sun_->color = c.light;
        sun_->intensity = c.intensity;
        const Rgb p = at(draw(), kSize / 2, kSize / 2);
        EXPECT_NEAR(p.r, c.expected.r, 2);
        EXPECT_NEAR(p.g, c.expected.g, 2);
        EXPECT_NEAR(p.b, c.expected.b, 2);
    }
}

// Thick fog shows its own colour as written, whatever it covers.
TEST_F(Lighting, ThickFogShowsItsColourAsWritten)
{
    RenderSettings& settings = *world_.system<RenderSettings>();
    settings.setFog(true);
    settings.setFogDensity(5);
    settings.setFogColor({0.3, 0.6, 0.9, 1});
    const Rgb p = at(draw(), kSize / 2, kSize / 2);
    EXPECT_NEAR(p.r, 77, 2);
    EXPECT_NEAR(p.g, 153, 2);
    EXPECT_NEAR(p.b, 230, 2);
}

// The wall turned on the view axis, its edge across black: drawn straight,
// each pixel is wall or black; with four samples the edge has shades between.
TEST_F(Lighting, MultisamplingShadesAnEdgeBetweenItsTwoSides)
{
    material_->setColor({1, 1, 1, 1});
    wall_->setPosition({3.5, 0, 4});
    wall_->setRotation(Quat::euler(0, 0, 20));
    // Black all round: no sky gradient, and fog thin enough to leave the wall alone.
    RenderSettings& settings = *world_.system<RenderSettings>();
    settings.setFog(true);
    settings.setFogDensity(1e-6);
    settings.setFogColor({0, 0, 0, 1});
    const auto between = [](const screen::Pixels& p) {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) n += at(p, x, y).g > 8 && at(p, x, y).g < 247 ? 1 : 0;
        return n;
    };
    const screen::Pixels straight = draw(0);
    EXPECT_EQ(renderer_->samples(), 0);
    EXPECT_EQ(between(straight), 0);
    const screen::Pixels smooth = draw(4);
    ASSERT_EQ(renderer_->samples(), 4) << "this GL offers four samples";
    EXPECT_GT(between(smooth), kSize / 4) << "about one pixel in two of the edge is partly covered";
    EXPECT_EQ(between(draw(0)), 0) << "and off again";
}

}  // namespace
}  // namespace bw::test
