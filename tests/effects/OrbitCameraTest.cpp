// The orbit cameras: where they sit at rest, how a drag turns them (inside
// the drag area only, for the garage camera), how a release or a second
// finger ends the drag, and that without a target they stay put.
#include "effects/OrbitCamera.h"
#include "effects/RegisterEffects.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

constexpr double kFrame = 1.0 / 60;
const Vec3 kTarget{10, 0, 20};

class OrbitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::get().setEcho(false);
        registerEffectScripts();
        installInput(world, {});  // a 1920 x 1080 touch screen
        target = world.createObject("Bus");
        target->setPosition(kTarget);
        // The drag area: the bottom-left quarter of the screen.
        const ObjRef canvas = world.createObject("Canvas");
        canvas->addComponent<Canvas>();
        area = &world.createObject("DragArea", canvas)->addComponent<RectTransform>();
        area->anchor = {0, 0};
        area->pivot = {0, 0};
        area->size = {960, 540};
        camera = world.createObject("GarageCamera");
    }
    void TearDown() override { Log::get().setEcho(true); }

    RG_RotateAround1& garageCamera(double initialY = 30, double rotationSpeed = 0, bool withTarget = true)
    {
        world.beginBatch();
        auto& c = camera->addComponent<RG_RotateAround1>();
        if (withTarget) c.target = target;
        c.dragArea = area;
        c.initialY = initialY;
        c.rotationSpeed = rotationSpeed;
        world.endBatch();
        return c;
    }
    RG_RotateAround& freeCamera(const Quat& startRotation)
    {
        camera->setRotation(startRotation);
        world.beginBatch();
        auto& c = camera->addComponent<RG_RotateAround>();
        c.target = target;
        world.endBatch();
        return c;
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    Input& in() { return *world.system<Input>(); }

    // The camera sits on the orbit of this pitch and yaw, looking along it.
    void expectOrbit(double pitch, double yaw, const Vec3& offset)
    {
        const Quat rotation = Quat::euler(pitch, yaw, 0);
        const Vec3 expected = rotation * offset + kTarget;
        EXPECT_LT(angleBetween(camera->rotation(), rotation), 1e-6) << "pitch " << pitch << ", yaw " << yaw;
        EXPECT_LT(distance(camera->position(), expected), 1e-6) << "pitch " << pitch << ", yaw " << yaw;
    }
    void expectGarageOrbit(double yaw) { expectOrbit(12, yaw, {0, 5, -10}); }

    World world;
    ObjRef target, camera;
    RectTransform* area = nullptr;
};

TEST_F(OrbitTest, AtRestTheGarageCameraSitsBehindTheTargetAtTwelveDegrees)
{
    Rigidbody& body = camera->addComponent<Rigidbody>();
    garageCamera(30);
    frames(30);
    EXPECT_TRUE(body.freezeRotation);
    expectGarageOrbit(30);
}

TEST_F(OrbitTest, WithoutADragItTurnsByItsRotationSpeed)
{
    const RG_RotateAround1& c = garageCamera(30, /*rotationSpeed=*/2);
    frames(60);  // 2 x 1 s x 250 x 0.02 = 10 degrees
    EXPECT_NEAR(c.x, 40, 1e-6);
    expectGarageOrbit(c.x);
}

TEST_F(OrbitTest, ADragInsideTheAreaTurnsTheCameraByTheMovement)
{
    struct Case {
        bool mobile;
        double turned;  // degrees for 50 pixels to the right
    };
    for (const Case k : {Case{true, 50 * 250 * 0.008}, Case{false, 50 * 0.1 * 250 * 0.02}}) {
        SCOPED_TRACE(k.mobile ? "touch screen" : "mouse");
        in().setMobile(k.mobile);
        RG_RotateAround1& c = garageCamera(30);
        frames(1);
        in().pointerDown(100, 100);
        in().pointerMove(150, 140);
        EXPECT_TRUE(RG_RotateAround1::isDrag);
        frames(1);
        EXPECT_NEAR(c.x, 30 + k.turned, 1e-9);
        expectGarageOrbit(c.x);
        frames(1);  // no movement since the last frame
        EXPECT_NEAR(c.x, 30 + k.turned, 1e-9);
        in().pointerUp(150, 140);
        frames(2);
        camera->getComponent<RG_RotateAround1>()->setEnabled(false);
        world.destroyImmediate(camera);
        camera = world.createObject("GarageCamera");
    }
}

TEST_F(OrbitTest, ADragThatStartsOutsideTheAreaDoesNotTurnIt)
{
    const RG_RotateAround1& c = garageCamera(30);
    frames(1);
    in().pointerDown(1500, 900);
    in().pointerMove(900, 300);  // ends inside: only the start counts
    frames(1);
    EXPECT_FALSE(RG_RotateAround1::isDrag);
    EXPECT_NEAR(c.x, 30, 1e-9);
    expectGarageOrbit(30);
}

TEST_F(OrbitTest, ASecondFingerStopsTheDragAtOnce)
{
    const RG_RotateAround1& c = garageCamera(30);
    frames(1);
    in().pointerDown(100, 100);
    in().pointerMove(150, 140);
    in().setTouchCount(2);
    frames(1);
    EXPECT_FALSE(RG_RotateAround1::isDrag);
    EXPECT_NEAR(c.x, 30, 1e-9);
}

TEST_F(OrbitTest, AReleaseEndsTheDragAtOnceOrJustAfterALongMove)
{
    garageCamera(30);
    frames(1);
    // Under 5 pixels on one axis: over at once.
    in().pointerDown(100, 100);
    in().pointerMove(300, 103);
    in().pointerUp(300, 103);
    EXPECT_FALSE(RG_RotateAround1::isDrag);

    // Far on both axes: over once the release has counted past 0.01 s, on its first 0.02 s tick.
    in().pointerDown(100, 100);
    in().pointerMove(300, 300);
    in().pointerUp(300, 300);
    frames(1);
    EXPECT_TRUE(RG_RotateAround1::isDrag);
    frames(1);
    EXPECT_FALSE(RG_RotateAround1::isDrag);

    // A new drag stops the count from ending it.
    in().pointerDown(100, 100);
    in().pointerMove(300, 300);
    in().pointerUp(300, 300);
    in().pointerDown(300, 300);
    in().pointerMove(100, 100);
    frames(5);
    EXPECT_TRUE(RG_RotateAround1::isDrag);
}

TEST_F(OrbitTest, WithoutATargetTheCameraStaysWhereItIs)
{
    camera->setPosition({1, 2, 3});
    garageCamera(30, /*rotationSpeed=*/5, /*withTarget=*/false);
    frames(1);
    in().pointerDown(100, 100);
    in().pointerMove(150, 140);
    frames(10);
    EXPECT_EQ(camera->position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(camera->rotation(), Quat::identity());
}

TEST_F(OrbitTest, TheFreeCameraStartsFromItsOwnPoseAndDragsAnywhereWithinItsPitchLimits)
{
    struct Case {
        double startPitch;
        double dragUp;      // pixels
        double pitchAfter;  // clamped to [-20, 80]
    };
    for (const Case k : {Case{20, 10, 20 - 10 * 120 * 0.008}, Case{-10, 0, -10}, Case{20, 100, -20}, Case{20, -100, 80}}) {
        SCOPED_TRACE(k.startPitch);
        SCOPED_TRACE(k.dragUp);
        RG_RotateAround& c = freeCamera(Quat::euler(k.startPitch, 40, 0));
        frames(1);
        expectOrbit(k.startPitch, 40, {0, 0, -10});
        in().pointerDown(1500, 900);  // anywhere on the screen
        in().pointerMove(1510, 900 + k.dragUp);
        frames(1);
        EXPECT_NEAR(c.x, 40 + 10 * 250 * 0.008, 1e-9);
        EXPECT_NEAR(c.y, k.pitchAfter, 1e-9);
        expectOrbit(k.pitchAfter, c.x, {0, 0, -10});
        in().pointerUp(1510, 900 + k.dragUp);
        frames(2);
        world.destroyImmediate(camera);
        camera = world.createObject("Camera");
    }
}

}  // namespace
}  // namespace bw
