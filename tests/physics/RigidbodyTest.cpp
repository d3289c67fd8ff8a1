/*
 * Builds small scenes in the fixture's world, advances them in fixed steps of 0.02 s and checks
 * where rigid bodies end up, how fast they move and which steps the physics skipped. Poses,
 * velocities and flags are set between steps, and the following step takes them into the
 * simulation, so what a test reads depends on the order of changes and steps. Several tests first
 * run the scene until it moves or settles and take a baseline there, since a check against a body
 * that never moved or never slept would prove nothing.
 */
#include "PhysicsFixture.h"

#include <cmath>
#include <functional>

using namespace bw;
using namespace bw::test;

namespace {

class RigidbodyTest : public PhysicsFixture {};

TEST_F(RigidbodyTest, DragDividesVelocityEveryStep)
{
    // Each step divides the velocity by 1 + drag * 0.02. Drag 8 gives 1.16 per step, so 25 steps
    // leave about 1/41 of v1; drag 0 divides by 1 and the speed must hold.
    for (double drag : {0.0, 0.5, 7.0, 8.0}) {
        ObjRef o = w.createObject("Puck");
        auto& rb = o->addComponent<Rigidbody>();
        box(o, {1, 1, 1});
        rb.useGravity = false;
        rb.drag = drag;
        rb.setVelocity({10, 0, 0});
        steps(1);  // builds the body and takes the first step
        const double v1 = rb.velocity().x;
        steps(25);
        EXPECT_NEAR(rb.velocity().x, v1 / std::pow(1 + drag * 0.02, 25), 1e-9) << "drag " << drag;
        // Every puck starts at the same place and slides the same way, so one left behind could
        // get in the path of the next.
        w.destroyImmediate(o);
    }
}

// While a full-screen ad holds the frames the world stands still, bodies too:
// none moves during the hold, and the frame after it moves them one step,
// never a catch-up of the seconds the ad was up.
TEST_F(RigidbodyTest, BodiesStandStillWhileAFullScreenAdHoldsTheFrames)
{
    ObjRef o = w.createObject("Bus");
    o->setPosition({0, 10, 0});
    auto& rb = o->addComponent<Rigidbody>();
    box(o, {2, 2, 2});
    rb.setVelocity({4, 0, 0});
    steps(10);
    const Vec3 position = o->position(), velocity = rb.velocity();
    // Ten steps at 4 m/s come to about 0.8 m. Without this motion the standstill checked below
    // would pass for a body that never moved.
    ASSERT_GT(position.x, 0.5);

    bool held = true;
    // The flag is captured by reference, so clearing it later ends the hold without setting a new
    // one.
    w.setFrameHold([&] { return held; });
    steps(300);  // six seconds of an ad
    EXPECT_EQ(w.heldTicks(), 300u);
    EXPECT_EQ(o->position(), position);
    EXPECT_EQ(rb.velocity(), velocity);

    held = false;
    steps(1);
    // One step at 4 m/s is 0.08 m; catching up six seconds would carry the bus 24 m.
    EXPECT_NEAR(o->position().x, position.x + velocity.x / 50, 1e-6) << "one step after the hold, not six seconds";
    EXPECT_LT(o->position().y, position.y) << "and gravity runs again";
}

TEST_F(RigidbodyTest, FallsOntoTheGroundAndRests)
{
    ground();
    ObjRef o = w.createObject("Crate");
    o->setPosition({0, 5, 0});
    auto& rb = o->addComponent<Rigidbody>();
    rb.mass = 50;
    box(o, {1, 1, 1});
    steps(150);
    EXPECT_NEAR(o->position().y, 0.5, 0.05);
    EXPECT_LT(rb.speed(), 0.05);
}

TEST_F(RigidbodyTest, CopyingAPoseMovesTheBodyAndStopsIt)
{
    ObjRef o = w.createObject("Bus");
    auto& rb = o->addComponent<Rigidbody>();
    box(o, {2, 2, 2});
    rb.useGravity = false;
    rb.setVelocity({0, 0, 5});
    steps(10);
    ASSERT_GT(o->position().z, 0.5);

    ObjRef mark = w.createObject("Mark");
    mark->setPose({30, 0, -4}, Quat::euler(0, 90, 0));
    o->setPose(mark->position(), mark->rotation());
    steps(1);
    // At its old 5 m/s the bus would slide another 0.1 m in this step, so the tight tolerance also
    // shows that the speed was dropped before the body moved.
    EXPECT_NEAR(o->position().x, 30, 1e-9);
    EXPECT_NEAR(o->position().z, -4, 1e-9);
    EXPECT_LT(angleBetween(o->rotation(), mark->rotation()), 1e-6);
    // Position and rotation set together count as one teleport.
    EXPECT_EQ(rb.teleports(), 1u);
    EXPECT_EQ(rb.velocity(), Vec3{});
}

TEST_F(RigidbodyTest, KinematicBodyStaysWhereItsPosePutsIt)
{
    ground();
    ObjRef o = w.createObject("Bus");
    o->setPosition({0, 3, 0});
    auto& rb = o->addComponent<Rigidbody>();
    rb.mass = 1000;
    box(o, {2, 2, 2});
    steps(5);
    // After 0.1 s of falling the bus is still well above its resting height of 1, so gravity would
    // show if it still acted.
    rb.isKinematic = true;
    const Vec3 held = o->position();
    steps(50);
    EXPECT_EQ(o->position(), held) << "gravity must not move a kinematic body";

    // Moved by its pose, it pushes a dynamic crate out of the way.
    o->setPosition({0, 1, 0});
    ObjRef crate = w.createObject("Crate");
    crate->setPosition({3, 1, 0});
    crate->addComponent<Rigidbody>().mass = 10;
    box(crate, {1, 1, 1});
    steps(30);
    // The bus's front goes from x 1 to 3.5 in steps of 5 cm, while the crate's near face starts at
    // 2.5. The crate must give way from its centre at 3.
    for (int i = 0; i < 50; ++i) {
        o->setPosition(o->position() + Vec3{0.05, 0, 0});
        steps(1);
    }
    EXPECT_NEAR(o->position().x, 2.5, 1e-9);
    EXPECT_GT(crate->position().x, 3.4);

    // Back to dynamic: it falls again.
    rb.isKinematic = false;
    steps(100);
    EXPECT_NEAR(o->position().y, 1.0, 0.05);
}

TEST_F(RigidbodyTest, AWorldAtRestSkipsItsStepsUntilSomethingWakesIt)
{
    ground();
    ObjRef crate = w.createObject("Crate");
    crate->setPosition({0, 0.6, 0});
    auto& rb = crate->addComponent<Rigidbody>();
    rb.mass = 50;
    box(crate, {1, 1, 1});
    steps(150);  // settles, then sleeps
    const Vec3 at = crate->position();
    const Quat turned = crate->rotation();
    const std::uint64_t resting = physics.restingStepCount();
    steps(50);
    // Every one of the 50 steps must be skipped, which is why the pose below is compared exactly.
    EXPECT_EQ(physics.restingStepCount(), resting + 50);
    EXPECT_EQ(crate->position(), at);
    EXPECT_EQ(crate->rotation(), turned);
    EXPECT_EQ(rb.velocity(), Vec3{});

    struct Wake {
        const char* what;
        std::function<void()> act;
    };
    ObjRef pusher = w.createObject("Pusher");
    pusher->setPosition({-3, 0.6, 0});
    auto& kinematic = pusher->addComponent<Rigidbody>();
    kinematic.isKinematic = true;
    box(pusher, {1, 1, 1});
    steps(150);
    for (const Wake& c : {Wake{"a force", [&] { rb.addForce({5000, 0, 0}); }},
                          Wake{"a velocity", [&] { rb.setVelocity({0, 0, 2}); }},
                          Wake{"a kinematic body led into it", [&] {
                                   // Both boxes are 1 m wide: centres 1.2 m apart leave a 0.2 m
                                   // gap, and 0.8 m makes them overlap by 0.2 m. Measuring from
                                   // the crate's present position keeps this right wherever the
                                   // earlier cases left it.
                                   pusher->setPosition(crate->position() - Vec3{1.2, 0, 0});
                                   steps(1);
                                   pusher->setPosition(crate->position() - Vec3{0.8, 0, 0});
                               }}}) {
        steps(150);
        ASSERT_GT(physics.restingStepCount(), resting + 50) << c.what << ": the world should rest first";
        const Vec3 before = crate->position();
        const std::uint64_t skipped = physics.restingStepCount();
        c.act();
        steps(10);
        // An unchanged count means that no step since the wake was skipped, including the one the
        // kinematic case takes inside its own action.
        EXPECT_EQ(physics.restingStepCount(), skipped) << c.what;
        EXPECT_GT((crate->position() - before).length(), 0.01) << c.what;
    }
}

TEST_F(RigidbodyTest, KinematicBodyTeleportedThenTheWorldSleeps)
{
    // A bus held kinematic at a stop is placed 50 m away, as a level does:
    // Bullet's step works out the velocity of that jump. The steps after it,
    // with nothing awake, must still bring that velocity back to what a
    // standing body has, or the body drives off at it once released.
    ground();
    ObjRef o = w.createObject("Bus");
    o->setPosition({0, 1, 0});
    auto& rb = o->addComponent<Rigidbody>();
    rb.mass = 12000;
    rb.isKinematic = true;
    box(o, {2, 2, 2});
    steps(10);
    o->setPosition({50, 1, 0});
    // 50 m in one 0.02 s step is a velocity of 2500 m/s.
    steps(1);
    const std::uint64_t resting = physics.restingStepCount();
    steps(100);
    // One step of the hundred may still run before the world rests.
    EXPECT_GE(physics.restingStepCount(), resting + 99) << "nothing awake: the world rests";
    rb.isKinematic = false;
    steps(1);
    // A single step of gravity adds only about 0.2 m/s, which the limit allows.
    EXPECT_LT(rb.speed(), 0.5) << "released at rest, not at the jump's speed";
    steps(100);
    EXPECT_NEAR(o->position().x, 50, 0.01);
    EXPECT_NEAR(o->position().y, 1, 0.05);
}

TEST_F(RigidbodyTest, FrozenRotationKeepsTheBodyUpright)
{
    ground();
    ObjRef o = w.createObject("Post");
    o->setPosition({0, 2, 0});
    o->setEulerAngles({0, 0, 30});
    auto& rb = o->addComponent<Rigidbody>();
    rb.freezeRotation = true;
    box(o, {0.5, 3, 0.5});
    // The post lands on a tilted edge, where the contact would turn it if rotation were free.
    steps(100);
    EXPECT_LT(angleBetween(o->rotation(), Quat::euler(0, 0, 30)), 1e-6);
}

TEST_F(RigidbodyTest, ChildCollidersShapeTheBody)
{
    ground();
    ObjRef o = w.createObject("Cart");
    o->setPosition({0, 3, 0});
    // The root has the body but no collider of its own; both boxes sit on children and must be
    // gathered into its shape. A missing or misplaced foot would tip the cart or shift its height.
    o->addComponent<Rigidbody>();
    ObjRef left = w.createObject("Left", o);
    left->setLocalPosition({-2, 0, 0});
    box(left, {1, 1, 1});
    ObjRef right = w.createObject("Right", o);
    right->setLocalPosition({2, 0, 0});
    box(right, {1, 1, 1});
    steps(150);
    // Resting on both feet, level, with the root between them.
    EXPECT_NEAR(o->position().y, 0.5, 0.05);
    EXPECT_NEAR(o->position().x, 0, 1e-3);
    EXPECT_LT(angleBetween(o->rotation(), Quat::identity()), 0.5);
}

TEST_F(RigidbodyTest, RaycastHitsBoxesExactlyWhateverTheirSize)
{
    ObjRef g = ground({3000, 1, 3000});
    ObjRef wall = w.createObject("Wall");
    wall->setPosition({10, 2, 0});
    wall->setEulerAngles({0, 45, 0});
    auto& wallBox = box(wall, {1, 4, 1});
    steps(1);

    RaycastHit hit;
    // The ray falls far from the centre of a 3 km box, where an error growing with the box's size
    // would show against the 1e-12 tolerance.
    ASSERT_TRUE(physics.raycast({1200, 5, -900}, {1200, -5, -900}, &hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-12);
    EXPECT_NEAR(hit.normal.y, 1, 1e-12);
    EXPECT_EQ(hit.collider, g->getComponent<BoxCollider>());

    ASSERT_TRUE(physics.raycast({0, 2, 0}, {20, 2, 0}, &hit));
    EXPECT_EQ(hit.collider, &wallBox);
    // Turned by 45 degrees, the 1 m square points a corner at the ray, half a diagonal from its
    // centre: 10 - 0.707 = 9.293, where an unturned face would be at 9.5.
    EXPECT_NEAR(hit.point.x, 10 - std::sqrt(0.5), 1e-9);  // the rotated wall's corner
    // The wall spans y 0 to 4, so a ray at 5 passes over it.
    EXPECT_FALSE(physics.raycast({0, 5, 0}, {20, 5, 0}));
}

}  // namespace
