/*
 * Checks the vehicle camera by running it against a simulated bus. The fixture builds a rig that
 * targets the bus, with a lens camera as its child, and the tests then change the view, the bus or
 * the pedals, let simulated time pass, and compare the rig's pose with where the view should put
 * it. The time step matters, because the rig is expected to move during the step and not when a
 * value is set.
 */
#include "BusFixture.h"
#include "platform/vehicle/DriveCamera.h"
#include "platform/services/Camera.h"
#include "platform/vehicle/RainDropEffect.h"

using namespace bw;
using namespace bw::test;

namespace {

class CameraTest : public BusFixture {
protected:
    CameraTest()
    {
        rig = w.createObject("Camera_Rig");
        cam = &rig->addComponent<DriveCamera>();
        cam->target = CompRef<VehicleController>(bus.vc);
        // Made as a child of the rig, so the lens takes the rig's pose without being moved itself.
        lens = w.createObject("Camera", rig);
        lensCamera = &lens->addComponent<Camera>();
    }
    ObjRef rig, lens;
    DriveCamera* cam;
    Camera* lensCamera;
};

TEST_F(CameraTest, NextViewSkipsDisabledViewsAndWraps)
{
    for (int v = 0; v < DriveCamera::kViewCount; ++v) cam->setViewEnabled(v, false);
    for (int v : {ChaseView, DriverView, FixedView, TopView}) cam->setViewEnabled(v, true);
    std::vector<int> seen;
    // The starting view, 0, is not recorded. With 2 and 4 disabled, the five calls go 0 to 1, 3,
    // 5, then wrap to 0 and on to 1.
    for (int i = 0; i < 5; ++i) {
        cam->nextView();
        seen.push_back(cam->currentView);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 5, 0, 1}));

    // From a view that is itself disabled, to the next enabled one.
    cam->setView(WheelView);
    cam->nextView();
    EXPECT_EQ(cam->currentView, FixedView);

    // Only one view enabled: it stays.
    for (int v = 0; v < DriveCamera::kViewCount; ++v) cam->setViewEnabled(v, v == DriverView);
    cam->setView(DriverView);
    cam->nextView();
    EXPECT_EQ(cam->currentView, DriverView);
    // Disabling a view by index must also show in its named flag.
    EXPECT_FALSE(cam->wheelViewEnabled);
    // View indexes run from 0 to 5, so 6 is the first one out of range.
    EXPECT_THROW(cam->setView(6), std::out_of_range);
}

TEST_F(CameraTest, RigFollowsTheCurrentViewInTheLateStep)
{
    cam->chaseDistance = 22;
    cam->chaseHeight = 6;
    cam->chasePitch = 2;
    cam->minFieldOfView = 40;
    bus.object->setPose({10, 0, 50}, Quat::euler(0, 90, 0));  // facing +x
    seconds(0.02);
    // Facing +x, behind the bus is -x: 10 - 22 puts the rig at x = -12, 6 up.
    EXPECT_NEAR(distance(rig->position(), Vec3{10 - 22, 6, 50}), 0, 0.05);
    EXPECT_LT(angleBetween(rig->rotation(), Quat::euler(2, 90, 0)), 0.5);
    EXPECT_NEAR(cam->fieldOfView(), 40, 0.01);
    EXPECT_EQ(lens->position(), rig->position()) << "the camera rides on the rig";

    cam->nextView();  // driver
    seconds(0.02);
    EXPECT_NEAR(distance(rig->position(), bus.object->transformPoint(cam->driverSeat)), 0, 1e-9);
    EXPECT_LT(angleBetween(rig->rotation(), bus.object->rotation()), 1e-6);

    // A vehicle that knows where its driver's eyes are: the driver view looks from them, along them.
    ObjRef eyes = w.createObject("DriverEyes", bus.object);
    eyes->setLocalPosition({-0.6, 2.0, 5.1});
    eyes->setLocalRotation(Quat::euler(9, 0, 0));
    bus.vc->driverEyes = eyes;
    seconds(0.02);
    EXPECT_NEAR(distance(rig->position(), eyes->position()), 0, 1e-9);
    EXPECT_LT(angleBetween(rig->rotation(), eyes->rotation()), 1e-6);
    EXPECT_GT(angleBetween(rig->rotation(), bus.object->rotation()), 8) << "pitched down with the eyes";
    bus.vc->driverEyes = ObjRef{};

    // The chase view catches up with a moving bus rather than jumping.
    cam->setView(ChaseView);
    // One step at the old place first, so that the lag measured below comes from the bus's 30 m
    // move and not from the change of view.
    seconds(0.02);
    bus.object->setPosition({40, 0, 50});
    w.step(1.0 / 50);
    const double lag = distance(rig->position(), Vec3{40 - 22, 6, 50});
    // A rig that jumped with the bus would show a lag near 0.
    EXPECT_GT(lag, 5);
    seconds(3);
    EXPECT_LT(distance(rig->position(), Vec3{40 - 22, 6, 50}), 0.1);

    // Widens with speed.
    bus.vc->startEngine();
    bus.pedals->throttle = 1;
    seconds(10);
    EXPECT_GT(cam->fieldOfView(), 40);
    EXPECT_LT(cam->fieldOfView(), cam->maxFieldOfView);
    EXPECT_EQ(lensCamera->fieldOfView, cam->fieldOfView()) << "the camera under the rig follows";
}

TEST_F(CameraTest, EveryViewPlacesTheRigNearTheBus)
{
    for (int v = 0; v < DriveCamera::kViewCount; ++v) cam->setViewEnabled(v, true);
    bus.vc->startEngine();
    bus.pedals->throttle = 1;
    // The throttle stays down throughout, so each view is checked while the bus is under way.
    for (int v = 0; v < DriveCamera::kViewCount; ++v) {
        cam->setView(v);
        seconds(2);
        const double d = distance(rig->position(), bus.object->position());
        EXPECT_LT(d, 60) << "view " << v;
        EXPECT_GT(rig->position().y, 0.3) << "view " << v;
    }
}

TEST_F(CameraTest, RainOnTheLensStartsAndStopsWithTheEffect)
{
    auto& rain = lens->addComponent<RainDropEffect>();
    rain.setEnabled(false);
    seconds(1);
    EXPECT_TRUE(rain.drops().empty());
    EXPECT_EQ(rain.strength(), 0);

    rain.setEnabled(true);
    seconds(2);
    EXPECT_GT(rain.drops().size(), 10u);
    EXPECT_EQ(rain.strength(), 1);
    for (const auto& d : rain.drops()) {
        EXPECT_GE(d.x, 0);
        EXPECT_LE(d.x, 1);
        EXPECT_GE(d.radius, rain.minSize);
        EXPECT_LE(d.radius, rain.maxSize);
    }
    // A copy, since disabling the effect empties its drops at once, without a step.
    const auto first = rain.drops();
    rain.setEnabled(false);
    EXPECT_TRUE(rain.drops().empty());

    // The same seed and time give the same drops.
    rain.setEnabled(true);
    seconds(2);
    // Stops the test on a mismatch, because the loop indexes both lists by the first one's size.
    ASSERT_EQ(rain.drops().size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(rain.drops()[i].x, first[i].x);
}

}  // namespace
