#include "BusFixture.h"

#include "platform/vehicle/TurnCache.h"
#include "platform/vehicle/VehicleRegistry.h"

#include <algorithm>
#include <cmath>

using namespace bw;
using namespace bw::test;

namespace {

class VehicleTest : public BusFixture {};

TEST_F(VehicleTest, StandsOnItsWheels)
{
    seconds(2);
    EXPECT_EQ(bus.vc->wheelsOnGround(), 4);
    EXPECT_NEAR(bus.object->position().y, 0, 0.02) << "wheels of radius 0.5 under centres 0.5 up";
    EXPECT_LT(bus.rb->speed(), 0.01);
}

TEST_F(VehicleTest, DragHoldsTheBusOrLetsItRollOn)
{
    struct Case {
        double drag;
        double maxMetres;  // travelled in the next 10 s
        double minKmhAfter;
        double maxKmhAfter;
    };
    // 50 km/h is 13.9 m/s. A decay of 7 per second would carry the bus 13.9 / 7, about 2 m, so 3 m
    // leaves some slack. Without drag it may cover up to 139 m in 10 s and must keep at least 38
    // km/h.
    for (const Case c : {Case{7, 3, -0.2, 0.2}, Case{8, 3, -0.2, 0.2}, Case{0, 200, 38, 50}}) {
        // Hides the fixture's world, so that each drag value starts with an unused bus.
        World w;
        installPhysics(w);
        addGround(w);
        Bus b = addBus(w);
        // One second to settle on the wheels before the speed is set.
        for (int i = 0; i < 50; ++i) w.step(1.0 / 50);
        b.rb->setVelocity({0, 0, 50 / 3.6});
        b.rb->drag = c.drag;
        const double z0 = b.object->position().z;
        for (int i = 0; i < 500; ++i) w.step(1.0 / 50);
        const double travelled = b.object->position().z - z0;
        EXPECT_LE(travelled, c.maxMetres) << "drag " << c.drag;
        EXPECT_GE(b.vc->speedKmh(), c.minKmhAfter) << "drag " << c.drag;
        EXPECT_LE(b.vc->speedKmh(), c.maxKmhAfter) << "drag " << c.drag;
    }
}

TEST_F(VehicleTest, RollingResistanceBringsACoastingBusToRest)
{
    rollAt(50);
    const double z0 = bus.object->position().z;
    // Negative means not stopped yet, which also ends the loop at the first step below 0.01 m/s.
    // If that never happens within 15000 steps, the assertion below fails.
    double stoppedAfter = -1;
    for (int i = 0; i < 300 * 50 && stoppedAfter < 0; ++i) {
        w.step(1.0 / 50);
        if (bus.rb->speed() < 0.01) stoppedAfter = i / 50.0;
    }
    const double metres = bus.object->position().z - z0;
    ASSERT_GT(stoppedAfter, 0) << "still rolling after 5 minutes";
    // A bus coasting from 50 km/h in neutral: several hundred metres, a minute or two.
    EXPECT_GT(metres, 300);
    EXPECT_LT(metres, 1200);
    EXPECT_GT(stoppedAfter, 40);
    EXPECT_LT(stoppedAfter, 200);
    seconds(5);
    EXPECT_LT(bus.rb->speed(), 0.01) << "it stays at rest";
}

TEST_F(VehicleTest, MaximumSpeedIsHonoured)
{
    bus.vc->startEngine();
    bus.vc->engineTorque = 800;
    bus.vc->maxSpeed = 60;
    bus.pedals->throttle = 1;
    double top = 0;
    for (int i = 0; i < 60 * 50; ++i) {
        w.step(1.0 / 50);
        // Sampled at each step, so a brief overshoot of the limit is caught too, not just the
        // final speed.
        top = std::max(top, bus.vc->speedKmh());
    }
    EXPECT_LE(top, 60.0);
    EXPECT_GE(bus.vc->speedKmh(), 57.0);

    // Lowered on the move: no drive until the bus has slowed below it.
    bus.vc->maxSpeed = 30;
    seconds(1);
    // The limit cuts the drive force and leaves the input as it is: the pedal still reads as fully
    // pressed while the bus slows down.
    EXPECT_EQ(bus.vc->lastInput().throttle, 1.0);
    seconds(200);
    EXPECT_LE(bus.vc->speedKmh(), 30.0);
    EXPECT_GE(bus.vc->speedKmh(), 27.0);
}

TEST_F(VehicleTest, TorqueWrittenAtRunTimeTakesEffectAtOnce)
{
    bus.vc->startEngine();
    bus.vc->engineTorque = 650;
    bus.pedals->throttle = 1;
    seconds(3);
    // Speed gained per step just before and just after the change.
    auto gain = [&] {
        const double v0 = bus.vc->forwardSpeed();
        w.step(1.0 / 50);
        return bus.vc->forwardSpeed() - v0;
    };
    const double before = gain();
    bus.vc->engineTorque = 200;
    const double after = gain();
    // Drive force 650 or 200 N m x 9 / 0.5 m, less some 1.5 kN of resistance.
    const double expected = (200 * 18 - 1500.0) / (650 * 18 - 1500.0);
    EXPECT_NEAR(after / before, expected, 0.05);
    bus.vc->engineTorque = 800;
    // At 800 N m the net force is 12900 N, about 1.26 times that at 650, so 1.15 leaves a margin.
    EXPECT_GT(gain(), before * 1.15);
}

TEST_F(VehicleTest, StoppedEngineGivesNoDriveForce)
{
    bus.pedals->throttle = 1;
    seconds(3);
    EXPECT_LT(bus.rb->speed(), 0.01) << "engine never started";

    bus.vc->startEngine();
    seconds(5);
    const double running = bus.vc->speedKmh();
    EXPECT_GT(running, 10);
    // The throttle stays fully pressed, so the loss of speed shows that the pedal has no effect
    // with the engine off.
    bus.vc->stopEngine();
    seconds(5);
    EXPECT_LT(bus.vc->speedKmh(), running) << "rolls out";
    EXPECT_GT(bus.vc->speedKmh(), running - 5) << "under rolling resistance only";
    // Brakes work without the engine.
    bus.pedals->throttle = 0;
    bus.pedals->brake = 1;
    seconds(3);
    EXPECT_LT(bus.rb->speed(), 0.01);
}

TEST_F(VehicleTest, InputOnlyWhileTheDrivingControlsAreShown)
{
    bus.vc->startEngine();
    bus.pedals->throttle = 1;
    // The pedal keeps its value while its object is inactive; the vehicle has to ignore it and
    // report an empty input.
    bus.controls->setActive(false);
    seconds(3);
    EXPECT_LT(bus.rb->speed(), 0.01);
    EXPECT_EQ(bus.vc->lastInput(), DriveInput{});

    // The autopilot goes through the same gate.
    bus.vc->setAutopilotInput({1, 0, 0, false});
    seconds(3);
    EXPECT_LT(bus.rb->speed(), 0.01);

    bus.controls->setActive(true);
    seconds(3);
    EXPECT_GT(bus.vc->speedKmh(), 5);
    EXPECT_EQ(bus.vc->lastInput().throttle, 1.0);
}

TEST_F(VehicleTest, KinematicBusStaysWhereItIsPlacedUntilReleased)
{
    bus.vc->startEngine();
    bus.pedals->throttle = 1;
    seconds(3);
    // A stop: the body goes kinematic and the bus is placed at the stop.
    bus.rb->isKinematic = true;
    bus.object->setPose({50, 0, 80}, Quat::euler(0, -90, 0));
    seconds(5);
    // Compared exactly: neither gravity nor the pressed throttle may move a kinematic body at all
    // in 5 s.
    EXPECT_EQ(bus.object->position(), (Vec3{50, 0, 80}));
    // Released, it settles on its wheels, waits, and drives off the way it faces.
    bus.rb->isKinematic = false;
    // Released before the next step, so the bus settles without drive and the x check afterwards
    // sees only the settling.
    bus.pedals->throttle = 0;
    seconds(10);
    EXPECT_EQ(bus.vc->wheelsOnGround(), 4);
    EXPECT_NEAR(bus.object->position().x, 50, 0.05);
    bus.pedals->throttle = 1;
    seconds(5);
    // A yaw of -90 faces the bus toward -x, so driving forward lowers x from 50 while z stays near
    // 80.
    EXPECT_LT(bus.object->position().x, 45);
    EXPECT_NEAR(bus.object->position().z, 80, 0.5);
}

TEST_F(VehicleTest, AParkedBusSleepsUntilItIsDrivenOrSteered)
{
    PhysicsWorld& physics = *PhysicsWorld::of(w);
    auto restsFor = [&](double s) {
        const std::uint64_t before = physics.restingStepCount();
        seconds(s);
        return physics.restingStepCount() - before == static_cast<std::uint64_t>(s * 50 + 0.5);
    };
    seconds(4);
    const Vec3 parked = bus.object->position();
    EXPECT_TRUE(restsFor(2)) << "a bus standing on its wheels falls asleep";
    EXPECT_EQ(bus.object->position(), parked);
    EXPECT_EQ(bus.vc->wheelsOnGround(), 4);

    // The pedal with the engine off is no drive force: it sleeps on.
    bus.pedals->throttle = 1;
    EXPECT_TRUE(restsFor(1));
    bus.pedals->throttle = 0;

    // Turning the wheels wakes it: they turn, and it sleeps again after.
    bus.pedals->wheel = 1;
    EXPECT_FALSE(restsFor(1));
    EXPECT_GT(bus.vc->steerAngle(), 20);
    seconds(4);
    EXPECT_TRUE(restsFor(1));

    // The engine's drive force wakes it, and it drives off.
    bus.pedals->wheel = 0;
    bus.vc->startEngine();
    bus.pedals->throttle = 1;
    seconds(3);
    EXPECT_GT(bus.vc->speedKmh(), 5);
}

TEST_F(VehicleTest, SteeringAndReverseFollowTheControls)
{
    bus.vc->startEngine();
    bus.pedals->throttle = 0.5;
    bus.pedals->wheel = 1;  // full right
    seconds(8);
    EXPECT_GT(bus.object->position().x, 3) << "turned toward +x";
    EXPECT_GT(bus.object->eulerAngles().y, 20);
    EXPECT_LT(bus.object->eulerAngles().y, 180);

    // Touch buttons: the steering moves toward full lock at the button rate.
    ControlScheme::set(ControlScheme::TouchScreen);
    bus.pedals->left = true;
    // A button ramps the steering: after 0.1 s it lies between 0 and -0.3, after another second at
    // full lock, and once released it returns to exactly 0 within a second.
    seconds(0.1);
    EXPECT_LT(bus.vc->lastInput().steer, 0);
    EXPECT_GT(bus.vc->lastInput().steer, -0.3);
    seconds(1);
    EXPECT_EQ(bus.vc->lastInput().steer, -1.0);
    bus.pedals->left = false;
    seconds(1);
    EXPECT_EQ(bus.vc->lastInput().steer, 0.0);

    // Brake to a stand, then hold the brake: it reverses, slowly.
    bus.pedals->throttle = 0;
    bus.pedals->brake = 1;
    // Ten seconds cover both phases, braking to a stand and then reversing, whose speed must stay
    // within 12 km/h.
    seconds(10);
    EXPECT_LT(bus.vc->forwardSpeed(), -1);
    EXPECT_GE(bus.vc->speedKmh(), -12.0);
}

// The steering wheel turns about its column (its local z) by the ratio times
// the front wheels' angle, up to its lock, clockwise for a turn to the right.
TEST_F(VehicleTest, SteeringWheelTurnsAboutItsColumnWithTheFrontWheels)
{
    ObjRef wheel = w.createObject("SteeringWheel", bus.object);
    const Vec3 at{-0.6, 1.6, 5.5};
    const Quat rest = Quat::euler(50, 0, 0);
    wheel->setLocalPosition(at);
    wheel->setLocalRotation(rest);
    bus.vc->steeringWheel = wheel;
    seconds(1);
    EXPECT_LT(angleBetween(wheel->localRotation(), rest), 1e-9) << "straight ahead it stands at rest";

    struct Case {
        double input, ratio, lock, turn;  // turn: degrees, as the driver sees it
    };
    // Standing, a full lock of the front wheels is maxSteerAngle (35 degrees).
    for (const Case c : {Case{0.2, 12, 450, 84}, Case{-1, 12, 450, -420}, Case{1, 20, 450, 450}, Case{1, 8, 90, 90}}) {
        bus.vc->steeringRatio = c.ratio;
        bus.vc->steeringLock = c.lock;
        bus.pedals->wheel = c.input;
        seconds(1);
        const std::string what = "input " + std::to_string(c.input) + ", ratio " + std::to_string(c.ratio);
        EXPECT_NEAR(bus.vc->steeringWheelAngle(), c.turn, 0.05) << what;
        const Quat q = wheel->localRotation();
        EXPECT_LT(distance(q.rotate(Vec3::forward()), rest.rotate(Vec3::forward())), 1e-9) << what << ": the column stays";
        const Vec3 top = q.rotate(Vec3::up()), restTop = rest.rotate(Vec3::up());
        EXPECT_NEAR(std::acos(std::clamp(top.dot(restTop), -1.0, 1.0)) * 180 / 3.14159265358979,
                    std::abs(std::remainder(c.turn, 360.0)), 0.05) << what;
        if (std::abs(std::remainder(c.turn, 360.0)) > 1)
            EXPECT_EQ(top.x > 0, std::remainder(c.turn, 360.0) > 0) << what << ": the rim's top goes the way the bus turns";
        EXPECT_EQ(wheel->localPosition(), at) << what;
    }
    bus.pedals->wheel = 0;
    seconds(1);
    EXPECT_LT(angleBetween(wheel->localRotation(), rest), 1e-6) << "back at rest with the front wheels";
}

TEST_F(VehicleTest, SameInputsGiveBitIdenticalPoses)
{
    // Builds its own world on each call, so nothing from the first run can carry over into the
    // second.
    auto drive = [] {
        World w;
        installPhysics(w);
        addGround(w);
        Bus b = addBus(w, {3, 0, -7}, 20);
        b.vc->startEngine();
        for (int i = 0; i < 1500; ++i) {
            // Full throttle for 900 steps, coasting for 200, then the brake at 0.6, with the wheel
            // swinging from side to side throughout.
            b.pedals->throttle = i < 900 ? 1 : 0;
            b.pedals->brake = i >= 1100 ? 0.6 : 0;
            b.pedals->wheel = std::sin(i * 0.01);
            w.step(i % 3 == 0 ? 1.0 / 30 : 1.0 / 60);  // uneven frames, as on a device
        }
        return std::pair(b.object->position(), b.object->rotation());
    };
    const auto a = drive(), b = drive();
    // Exact equality on purpose: a tolerance would hide small differences that grow over a longer
    // drive. The length check at the end rules out two buses that match because neither moved.
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    EXPECT_GT(a.first.length(), 50);
}

TEST_F(VehicleTest, RegistryFindsTheActivePlayerVehicle)
{
    EXPECT_EQ(VehicleRegistry::find(w), nullptr);
    Bus second = addBus(w, {10, 0, 0}, 0, "Bus2");
    ObjRef r = w.createObject("Registry");
    auto& reg = r->addComponent<VehicleRegistry>();
    EXPECT_EQ(VehicleRegistry::find(w), &reg);
    EXPECT_EQ(reg.activeVehicle(), bus.vc) << "the first active one";
    bus.object->setActive(false);
    EXPECT_EQ(reg.activeVehicle(), second.vc);
    bus.object->setActive(true);
    // An explicit choice takes precedence over the first active vehicle, which is bus again by
    // now.
    reg.setActiveVehicle(second.vc);
    EXPECT_EQ(reg.activeVehicle(), second.vc);
    EXPECT_EQ(reg.activeCamera(), nullptr);
    // An inactive registry is not found, just like one that does not exist.
    r->setActive(false);
    EXPECT_EQ(VehicleRegistry::find(w), nullptr);
}

// The wheel models' and the camera's kept turns follow each new angle, -0 included.
TEST(TurnCache, FollowsEveryChangeOfAngle)
{
    TurnCache turn(Vec3::right());
    // Plain == treats 0 and -0 as equal, so the sign of x is compared too; for a turn about the
    // right axis x carries the sign of the angle.
    auto same = [](const Quat& a, const Quat& b) {
        return std::signbit(a.x) == std::signbit(b.x) && a == b;
    };
    // The repeated 30 asks for an angle already held. The run 0, -0, 0 catches a cache that
    // compares angles with == and hands back the turn of the other zero.
    for (double degrees : {30.0, 30.0, -75.5, 0.0, -0.0, 0.0, 720.25}) {
        SCOPED_TRACE(degrees);
        EXPECT_TRUE(same(turn.at(degrees), Quat::angleAxis(degrees, Vec3::right())));
    }
}

TEST_F(VehicleTest, ControlSchemeTakesOnlyItsTwoValues)
{
    ControlScheme::set(0);
    EXPECT_EQ(ControlScheme::current(), ControlScheme::TouchScreen);
    ControlScheme::set(2);
    EXPECT_EQ(ControlScheme::current(), ControlScheme::SteeringWheel);
    // 1 lies between the two valid values and must be refused, with the scheme set before left
    // unchanged.
    EXPECT_THROW(ControlScheme::set(1), std::invalid_argument);
    EXPECT_EQ(ControlScheme::current(), ControlScheme::SteeringWheel);
}

}  // namespace
