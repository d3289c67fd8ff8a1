// Models in the gathered view, with no GL: the decoration places a bus's
// material fills, and node animations moving with the engine's clock.
#include "support/TempDir.h"
#include "platform/runtime/Log.h"
#include "platform/services/Animator.h"
#include "platform/services/Camera.h"
#include "platform/services/MeshRenderer.h"
#include "platform/services/Services.h"
#include "platform/vehicle/RainDropEffect.h"
#include "render/SceneView.h"

#include <gtest/gtest.h>

namespace bw::test {
namespace {

class ModelView : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::get().setEcho(false);
        Log::get().clear();
        ServiceOptions options;
        options.contentDir = fs::path(BUSWAY_SOURCE_DIR) / "content";
        installServices(world_, options);
        ObjRef eye = world_.createObject("Eye");
        eye->setPosition({8, 3, 8});
        eye->setRotation(Quat::lookRotation(Vec3{-8, -1.5, -8}));
        eye->addComponent<Camera>();
        bus_ = world_.createObject("Bus");
        mesh_ = &bus_->addComponent<MeshRenderer>();
        mesh_->model = "models/bus_city.glb";
        mesh_->material = world_.system<Assets>()->material("Bus01_Body");
    }

    // The instances drawn with this texture.
    int withTexture(const render::SceneView& v, const Texture* t)
    {
        int n = 0;
        for (const render::DrawBatch& b : v.batches) n += b.model != nullptr && b.texture.get() == t ? static_cast<int>(b.instances.size()) : 0;
        return n;
    }

    World world_;
    ObjRef bus_;
    MeshRenderer* mesh_ = nullptr;
    test::TempDir dir_;
};


TEST_F(ModelView, TheBussMaterialFillsItsPaintFlagPatternAndPlate)
{
    Assets& assets = *world_.system<Assets>();
    const render::SceneView bare = render::gatherScene(world_, 16.0 / 9);
    ASSERT_TRUE(bare.hasCamera);
    int bareInstances = bare.instanceCount;
    EXPECT_GT(bareInstances, 20);

    Material& m = *mesh_->ownMaterial();
    const TextureRef paint = assets.loadTexture("Textures/Bus01_Body_1");
    const TextureRef flag = assets.loadTexture("Textures/Flag_3");
    const TextureRef pattern = assets.loadTexture("Textures/Pattern_2");
    const TextureRef plate = assets.loadTexture("Textures/Plate_1");
    ASSERT_TRUE(paint && flag && pattern && plate);
    m.setMainTexture(paint);
    m.setTexture("_FlagTexture", flag);
    m.setTexture("_PatternTex", pattern);
    m.setTexture("_NumberPlateTex", plate);
    const render::SceneView dressed = render::gatherScene(world_, 16.0 / 9);
    EXPECT_GT(withTexture(dressed, paint.get()), 0);
    EXPECT_GT(withTexture(dressed, flag.get()), 0);  // the flag panels show once a flag is chosen
    EXPECT_GT(withTexture(dressed, pattern.get()), 0);
    EXPECT_GT(withTexture(dressed, plate.get()), 0);
    EXPECT_GT(dressed.instanceCount, bareInstances);

    // The other spelling of the flag's slot, which the garage's records write.
    m.setTexture("_FlagTexture", nullptr);
    m.setTexture("_FlagTex", flag);
    EXPECT_GT(withTexture(render::gatherScene(world_, 16.0 / 9), flag.get()), 0);
}

// The garage's pickers put a flag or a pattern in the body's main slot: it
// shows at its own place, as in a level, and never covers the body.
TEST_F(ModelView, AFlagOrPatternInTheMainSlotShowsAtItsOwnPlace)
{
    Assets& assets = *world_.system<Assets>();
    Material& m = *mesh_->ownMaterial();
    const TextureRef paint = assets.loadTexture("Textures/Bus01_Body_1");
    m.setMainTexture(paint);
    const int painted = withTexture(render::gatherScene(world_, 16.0 / 9), paint.get());
    ASSERT_GT(painted, 0);
    const TextureRef levelFlag = assets.loadTexture("Textures/Flag_0");
    m.setTexture("_FlagTexture", levelFlag);
    for (const char* name : {"Textures/Flag_3", "Textures/Pattern_2"}) {
        SCOPED_TRACE(name);
        const TextureRef picked = assets.loadTexture(name);
        ASSERT_TRUE(picked);
        m.setMainTexture(picked);
        const render::SceneView v = render::gatherScene(world_, 16.0 / 9);
        const int shown = withTexture(v, picked.get());
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, painted);  // the panels, not the whole body
        // The body still draws, untextured, in its paint colour.
        int plainPaint = 0;
        for (const render::DrawBatch& b : v.batches) plainPaint += b.model != nullptr && !b.texture ? 1 : 0;
        EXPECT_GT(plainPaint, 0);
    }
    // A flag picked in the main slot wins over the one the named slot holds.
    m.setMainTexture(assets.loadTexture("Textures/Flag_3"));
    EXPECT_EQ(withTexture(render::gatherScene(world_, 16.0 / 9), levelFlag.get()), 0);
}

TEST_F(ModelView, TheLensShowsRaindropsOnlyWhileTheEffectIsOn)
{
    GameObject& eye = const_cast<GameObject&>(render::liveCamera(world_)->gameObject());
    EXPECT_TRUE(render::gatherScene(world_, 16.0 / 9).lensDrops.empty());
    auto& rain = eye.addComponent<RainDropEffect>();
    world_.step(0.05);
    for (int i = 0; i < 90; ++i) world_.step(1.0 / 60);
    const render::SceneView wet = render::gatherScene(world_, 16.0 / 9);
    ASSERT_FALSE(wet.lensDrops.empty());
    EXPECT_EQ(wet.lensDrops.size(), rain.drops().size());
    for (const auto& d : wet.lensDrops) {
        EXPECT_GT(d.opacity, 0);
        EXPECT_LE(d.opacity, rain.strength() + 1e-12);  // fading in with the effect
        EXPECT_GE(d.x, 0);
        EXPECT_LE(d.x, 1);
    }
    rain.setEnabled(false);
    EXPECT_TRUE(render::gatherScene(world_, 16.0 / 9).lensDrops.empty()) << "off clears the lens at once";
}

TEST_F(ModelView, ADoorSlidesOpenWithTheClockOnceItsTriggerIsSet)
{
    mesh_->node = "DoorFront";
    auto& animator = bus_->addComponent<Animator>();
    animator.parameters = List<std::string>{"Open", "Close"};
    // Where the door's leaves stand: the mean of their instances' positions along z.
    const auto spread = [&] {
        std::vector<double> zs;
        for (const render::DrawBatch& b : render::gatherScene(world_, 16.0 / 9).batches)
            for (const render::MeshInstance& i : b.instances) zs.push_back(i.model[14]);
        return *std::max_element(zs.begin(), zs.end()) - *std::min_element(zs.begin(), zs.end());
    };
    const double shut = spread();
    animator.setTrigger("Open");
    world_.step(0.1);
    const double early = spread();
    for (int i = 0; i < 60; ++i) world_.step(1.0 / 60);
    const double wide = spread();
    EXPECT_GT(wide, shut + 0.8);  // both leaves slid apart
    EXPECT_GE(early, shut - 1e-6);
    EXPECT_LT(early, wide - 0.5);  // on their way, not there at once
    animator.setTrigger("Close");
    for (int i = 0; i < 60; ++i) world_.step(1.0 / 60);
    EXPECT_NEAR(spread(), shut, 1e-4);
}

TEST_F(ModelView, AMissingModelOrNodeIsOneErrorAndNothingDrawn)
{
    mesh_->model = "models/nothing.glb";
    EXPECT_EQ(render::gatherScene(world_, 16.0 / 9).instanceCount, 0);
    render::gatherScene(world_, 16.0 / 9);
    mesh_->model = "models/bus_city.glb";
    mesh_->node = "NoSuchNode";
    EXPECT_EQ(render::gatherScene(world_, 16.0 / 9).instanceCount, 0);
    int lines = 0;
    for (const auto& line : Log::get().lines()) {
        if (line.text.find("nothing.glb: the model file does not exist") != std::string::npos) ++lines;
        if (line.text.find("models/bus_city.glb has no node 'NoSuchNode'") != std::string::npos) ++lines;
    }
    EXPECT_EQ(lines, 2);
}

}  // namespace
}  // namespace bw::test
