#include "PhysicsFixture.h"

#include <functional>

using namespace bw;
using namespace bw::test;

namespace {

std::vector<std::string>& journal()
{
    static std::vector<std::string> j;
    return j;
}

// Writes "Object.enter(Other)" for each event, naming the other collider's object.
class TriggerLog : public Script {
public:
    bool hideOtherOnEnter = false;
    void note(const char* what, TriggerShape& other)
    {
        journal().push_back(gameObject().name() + "." + what + "(" + other.gameObject().name() + ")");
    }
    void onTriggerEnter(TriggerShape& other) override
    {
        note("enter", other);
        if (hideOtherOnEnter) other.gameObject().setActive(false);
    }
    void onTriggerStay(TriggerShape& other) override { note("stay", other); }
    void onTriggerExit(TriggerShape& other) override { note("exit", other); }
};

using Lines = std::vector<std::string>;

// A change to the scene and the events the next step brings.
struct Case {
    const char* what;
    std::function<void()> change;
    Lines events;
};

class TriggerTest : public PhysicsFixture {
protected:
    TriggerTest() { journal().clear(); }
    Lines take()
    {
        Lines j;
        j.swap(journal());
        return j;
    }
    // A bus-sized body without gravity, sliding along +z at speed.
    ObjRef slidingBody(const std::string& name, double z, double speed)
    {
        ObjRef o = w.createObject(name);
        o->setPosition({0, 1, z});
        auto& rb = o->addComponent<Rigidbody>();
        rb.useGravity = false;
        rb.setVelocity({0, 0, speed});
        box(o, {2, 2, 2});
        o->addComponent<TriggerLog>();
        return o;
    }
};

TEST_F(TriggerTest, BodyEntersStaysAndLeavesOnBothObjects)
{
    ObjRef gate = volume("Gate", {0, 1, 5.1}, {4, 4, 2}, "Check_Point");  // z 4.1 to 6.1
    gate->addComponent<TriggerLog>();
    slidingBody("Bus", 0, 10);  // 0.2 m per step; z 0.2n after n steps, 2 m long

    steps(15);
    EXPECT_TRUE(take().empty());
    steps(1);  // front at 4.2
    EXPECT_EQ(take(), (Lines{"Gate.enter(Bus)", "Bus.enter(Gate)"}));
    steps(19);  // rear at 6.0 after step 35
    Lines stays;
    for (int i = 0; i < 19; ++i) stays.insert(stays.end(), {"Gate.stay(Bus)", "Bus.stay(Gate)"});
    EXPECT_EQ(take(), stays);
    steps(1);  // rear at 6.2
    EXPECT_EQ(take(), (Lines{"Gate.exit(Bus)", "Bus.exit(Gate)"}));
    steps(5);
    EXPECT_TRUE(take().empty());
}

TEST_F(TriggerTest, WalkerMovedByItsPoseCounts)
{
    ObjRef door = volume("Door", {0, 1, 0}, {2, 2, 2});
    door->addComponent<TriggerLog>();
    ObjRef walker = w.createObject("Walker");
    walker->setPosition({-3, 1, 0});
    box(walker, {0.5, 1.8, 0.5});
    walker->addComponent<TriggerLog>();
    steps(2);
    EXPECT_TRUE(take().empty());

    walker->setPosition({-0.5, 1, 0});
    steps(1);
    EXPECT_EQ(take(), (Lines{"Door.enter(Walker)", "Walker.enter(Door)"}));
    steps(1);
    EXPECT_EQ(take(), (Lines{"Door.stay(Walker)", "Walker.stay(Door)"}));
    walker->setPosition({3, 1, 0});
    steps(1);
    EXPECT_EQ(take(), (Lines{"Door.exit(Walker)", "Walker.exit(Door)"}));
}

// A walker standing still still hears of volumes that come to it, from
// another part of the map or from beside it, that move off it, or that
// appear on it.
TEST_F(TriggerTest, VolumesMovingAroundAWalkerStandingStillAreSeen)
{
    ObjRef walker = w.createObject("Walker");
    walker->setPosition({0, 5, 0});
    box(walker, {2, 2, 2});
    walker->addComponent<TriggerLog>();
    ObjRef gate = volume("Gate", {100, 1, 0}, {4, 2, 2});
    steps(1);
    walker->setPosition({0, 1, 0});  // it has moved once, so volumes see it; x -1 to 1
    steps(3);
    EXPECT_TRUE(take().empty());

    const Case cases[] = {
        {"from far away onto the walker", [&] { gate->setPosition({0.5, 1, 0}); }, {"Walker.enter(Gate)"}},
        {"along, still on it", [&] { gate->setPosition({2.5, 1, 0}); }, {"Walker.stay(Gate)"}},
        {"off it, within the same cell", [&] { gate->setPosition({5, 1, 0}); }, {"Walker.exit(Gate)"}},
        {"a new volume on it", [&] { volume("Lamp", {0, 1, 0.5}, {1, 1, 1}); }, {"Walker.enter(Lamp)"}},
        {"the new one switched off", [&] { w.findByName("Lamp")->setActive(false); }, {"Walker.exit(Lamp)"}},
        {"back on it", [&] { gate->setPosition({-1.5, 1, 0}); }, {"Walker.enter(Gate)"}},
    };
    for (const Case& c : cases) {
        c.change();
        steps(1);
        EXPECT_EQ(take(), c.events) << c.what;
    }
}

// A walking volume's box follows a turn, a new scale up the hierarchy and a
// new centre or size, not only a move.
TEST_F(TriggerTest, WalkerThatTurnsOrChangesShapeInPlaceIsSeen)
{
    ObjRef post = volume("Post", {2, 1, 0}, {1, 1, 1});  // x 1.5 to 2.5
    ObjRef crowd = w.createObject("Crowd");
    ObjRef walker = w.createObject("Walker", crowd);
    walker->setPosition({0, 5, 0});
    auto& body = box(walker, {0.4, 1, 6}, true);  // long along z, x -0.2 to 0.2
    walker->addComponent<TriggerLog>();
    steps(1);
    walker->setPosition({0, 1, 0});
    steps(2);
    EXPECT_TRUE(take().empty());

    const Case cases[] = {
        {"turned across", [&] { walker->setRotation(Quat::euler(0, 90, 0)); }, {"Walker.enter(Post)"}},
        {"turned back", [&] { walker->setRotation(Quat::identity()); }, {"Walker.exit(Post)"}},
        // Its box read elsewhere between the turn and the step.
        {"turned across, read",
         [&] {
             walker->setRotation(Quat::euler(0, 90, 0));
             (void)body.worldBox();
         },
         {"Walker.enter(Post)"}},
        {"moved along", [&] { walker->setPosition({0, 1, 0.3}); }, {"Walker.stay(Post)"}},
        {"turned back and moved back, read",
         [&] {
             walker->setPose({0, 1, 0}, Quat::identity());
             (void)body.worldBox();
         },
         {"Walker.exit(Post)"}},
        {"centre moved over", [&] { body.setCenter({2, 0, 0}); }, {"Walker.enter(Post)"}},
        {"centre back", [&] { body.setCenter({}); }, {"Walker.exit(Post)"}},
        {"parent widened", [&] { crowd->setLocalScale({10, 1, 1}); }, {"Walker.enter(Post)"}},
        {"parent narrowed", [&] { crowd->setLocalScale({1, 1, 1}); }, {"Walker.exit(Post)"}},
        {"made wider", [&] { body.setSize({4, 1, 6}); }, {"Walker.enter(Post)"}},
    };
    for (const Case& c : cases) {
        c.change();
        steps(1);
        EXPECT_EQ(take(), c.events) << c.what;
        const Obb b = body.worldBox();
        const Obb fresh = Obb::fromPose(walker->transformPoint(body.center()), walker->rotation(), b.half);
        EXPECT_EQ(b.center, fresh.center) << c.what;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(b.axis[i], fresh.axis[i]) << c.what;
    }
    (void)post;
}

TEST_F(TriggerTest, StaticCollidersNeverMeetStaticVolumes)
{
    volume("Zone", {0, 0, 0}, {10, 10, 10})->addComponent<TriggerLog>();
    ObjRef wall = w.createObject("Wall");
    box(wall, {1, 1, 1});
    ObjRef area = volume("Area", {1, 0, 0}, {2, 2, 2});
    steps(3);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(physics.triggerPairCount(), 0u);
    (void)area;
}

TEST_F(TriggerTest, EventsGoOutExitsFirstThenEntersThenStaysInCreationOrder)
{
    // Two volumes the body sits in, and one it reaches later.
    ObjRef a = volume("A", {0, 1, 0}, {4, 4, 4});
    ObjRef b = volume("B", {0, 1, 0}, {4, 4, 4});
    ObjRef c = volume("C", {0, 1, 5.5}, {4, 4, 1});
    for (ObjRef v : {a, b, c}) v->addComponent<TriggerLog>();
    ObjRef bus = slidingBody("Bus", 0, 0);
    steps(1);
    EXPECT_EQ(take(), (Lines{"A.enter(Bus)", "Bus.enter(A)", "B.enter(Bus)", "Bus.enter(B)"}));

    bus->setPosition({0, 1, 5});  // out of A and B, into C
    steps(1);
    EXPECT_EQ(take(), (Lines{"A.exit(Bus)", "Bus.exit(A)", "B.exit(Bus)", "Bus.exit(B)", "C.enter(Bus)",
                             "Bus.enter(C)"}));
}

TEST_F(TriggerTest, ColliderOnAChildAlsoReachesTheBodysObject)
{
    ObjRef v = volume("Stop", {0, 1, 0}, {4, 4, 4});
    ObjRef bus = w.createObject("Bus");
    bus->setPosition({0, 1, -10});
    auto& rb = bus->addComponent<Rigidbody>();
    rb.useGravity = false;
    bus->addComponent<TriggerLog>();
    ObjRef body = w.createObject("Body", bus);
    box(body, {2, 2, 2});
    body->addComponent<TriggerLog>();
    steps(1);
    bus->setPosition({0, 1, 0});
    steps(1);
    // The volume hears the child's collider; the child, then the body's root, hear the volume.
    EXPECT_EQ(take(), (Lines{"Body.enter(Stop)", "Bus.enter(Stop)"}));
    EXPECT_EQ(body->getComponent<BoxCollider>()->attachedRigidbody(), &rb);
    // Switched off, the child's collider leaves: the root hears that too.
    body->getComponent<BoxCollider>()->setEnabled(false);
    steps(1);
    EXPECT_EQ(take(), (Lines{"Body.exit(Stop)", "Bus.exit(Stop)"}));
    (void)v;
}

// Hides itself when something enters.
class HideOnEnter : public Script {
public:
    void onTriggerEnter(TriggerShape&) override { gameObject().setActive(false); }
};

TEST_F(TriggerTest, VolumeThatHidesItselfOnEntryFiresOnce)
{
    // Hidden by the bus's handler (a stop volume), or by a script of its own.
    for (bool ownScript : {false, true}) {
        journal().clear();
        ObjRef stop = volume("LevelOne", {0, 1, 6}, {6, 4, 4}, "LevelOne");
        ObjRef bus = slidingBody("Bus", 0, 5);
        if (ownScript)
            stop->addComponent<HideOnEnter>();
        else
            bus->getComponent<TriggerLog>()->hideOtherOnEnter = true;
        steps(60);
        // Entered once; left in the next step, heard by the bus only (the volume's scripts are off).
        EXPECT_EQ(take(), (Lines{"Bus.enter(LevelOne)", "Bus.exit(LevelOne)"})) << "own script " << ownScript;
        EXPECT_FALSE(stop->activeSelf());
        w.destroyImmediate(stop);
        w.destroyImmediate(bus);
    }
}

// Switches off the first box collider of what it enters, as an offer volume's handler does.
class CloseOnEnter : public Script {
public:
    int opened = 0;
    void onTriggerEnter(TriggerShape& other) override
    {
        ++opened;
        other.gameObject().getComponentInChildren<BoxCollider>()->setEnabled(false);
    }
};

TEST_F(TriggerTest, OfferVolumeWhoseColliderIsSwitchedOffOpensOnce)
{
    ObjRef offer = volume("Offer", {0, 1, 0}, {6, 4, 6}, "trigger_Checkpoint1");
    ObjRef bus = slidingBody("Bus", -8, 0);
    auto& handler = bus->addComponent<CloseOnEnter>();
    for (int pass = 0; pass < 3; ++pass) {
        bus->setPosition({0, 1, 0});
        steps(3);
        bus->setPosition({0, 1, -8});
        steps(3);
    }
    EXPECT_EQ(handler.opened, 1);
    EXPECT_FALSE(offer->getComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(offer->activeSelf());
}

TEST_F(TriggerTest, DisabledOrDeactivatedCollidersLeaveInTheNextStep)
{
    ObjRef zone = volume("Zone", {0, 1, 0}, {10, 4, 10});
    zone->addComponent<TriggerLog>();
    ObjRef bus = slidingBody("Bus", 0, 0);
    steps(1);
    take();

    // Disabling the bus's collider: both sides hear the exit (both are still active).
    auto* col = bus->getComponent<BoxCollider>();
    col->setEnabled(false);
    steps(1);
    EXPECT_EQ(take(), (Lines{"Zone.exit(Bus)", "Bus.exit(Zone)"}));
    steps(2);
    EXPECT_TRUE(take().empty());
    col->setEnabled(true);
    steps(1);
    EXPECT_EQ(take(), (Lines{"Zone.enter(Bus)", "Bus.enter(Zone)"}));

    // Deactivating the bus: only the volume, still active, hears it go.
    bus->setActive(false);
    steps(1);
    EXPECT_EQ(take(), (Lines{"Zone.exit(Bus)"}));

    // Disabling the volume's collider, with the bus back.
    bus->setActive(true);
    steps(1);
    take();
    zone->getComponent<BoxCollider>()->setEnabled(false);
    steps(1);
    EXPECT_EQ(take(), (Lines{"Zone.exit(Bus)", "Bus.exit(Zone)"}));
}

TEST_F(TriggerTest, DestroyedCollidersLeaveSilently)
{
    ObjRef zone = volume("Girl", {0, 1, 0}, {4, 4, 4});
    slidingBody("Bus", 0, 0);
    steps(2);
    take();
    w.destroy(zone);  // at the end of the next frame
    steps(1);
    take();
    steps(3);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(physics.triggerPairCount(), 0u);
}

TEST_F(TriggerTest, VolumeCarriedByABodyMeetsWalkers)
{
    // A seating volume at the bus door, carried along by the bus.
    ObjRef bus = slidingBody("Bus", 0, 0);
    ObjRef seat = w.createObject("Seating", bus);
    seat->setLocalPosition({2, 0, 0});
    box(seat, {1, 2, 1}, true);
    seat->addComponent<TriggerLog>();
    ObjRef walker = w.createObject("Walker");
    box(walker, {0.5, 1.8, 0.5});
    walker->setPosition({5, 1, 0});
    steps(2);
    EXPECT_TRUE(take().empty()) << "the bus's own volume must not see the bus";

    walker->setPosition({2.2, 1, 0});  // walks into the door
    steps(1);
    EXPECT_EQ(take(), (Lines{"Seating.enter(Walker)", "Bus.enter(Walker)"}));
}

// Walking volumes that met nothing in their cells skip the search while
// those cells' lists stand; whatever comes into the lists is still met: a
// walker walking over, a volume appearing on one standing, a big volume
// (listed in more cells than a record keeps inline) sweeping across.
TEST_F(TriggerTest, LoneWalkingVolumesStillMeetWhatComesToThem)
{
    ObjRef a = volume("A", {-40, 1, 0}, {1, 1, 1});
    ObjRef b = volume("B", {40, 1, 0}, {1, 1, 1});
    ObjRef sweep = volume("Sweep", {0, 1, 100}, {30, 2, 30});  // 20 cells of the grid
    for (ObjRef o : {a, b, sweep}) o->addComponent<TriggerLog>();
    // Each moves once, so that they count as walking.
    a->setPosition({-40.5, 1, 0});
    b->setPosition({40.5, 1, 0});
    sweep->setPosition({0, 1, 101});
    steps(3);
    EXPECT_TRUE(take().empty());

    const Case cases[] = {
        {"each steps on in its own cell", [&] { a->setPosition({-41, 1, 0}), b->setPosition({41, 1, 0}); }, {}},
        {"A walks over onto B", [&] { a->setPosition({40.8, 1, 0}); }, {"A.enter(B)", "B.enter(A)"}},
        {"they walk on together", [&] { a->setPosition({41.2, 1, 0}), b->setPosition({41.5, 1, 0}); },
         {"A.stay(B)", "B.stay(A)"}},
        {"A walks back alone", [&] { a->setPosition({-40, 1, 0}); }, {"A.exit(B)", "B.exit(A)"}},
        {"the big one comes down over A", [&] { sweep->setPosition({-30, 1, 0}); }, {"A.enter(Sweep)", "Sweep.enter(A)"}},
        {"and moves on, off it", [&] { sweep->setPosition({-30, 1, 60}); }, {"A.exit(Sweep)", "Sweep.exit(A)"}},
        {"then is destroyed", [&] { w.destroy(sweep); }, {}},
        {"A walks through every cell it was in", [&] { a->setPosition({-20, 1, 10}); }, {}},
        {"a volume appears on B standing", [&] { volume("Lamp", {41.5, 1, 0.2}, {1, 1, 1}); }, {"B.enter(Lamp)"}},
    };
    for (const Case& c : cases) {
        c.change();
        steps(1);
        EXPECT_EQ(take(), c.events) << c.what;
    }
}

TEST_F(TriggerTest, SameMovesGiveTheSameEvents)
{
    auto run = [] {
        World w;
        installPhysics(w);
        ObjRef v = w.createObject("V");
        v->setPosition({0, 1, 4});
        v->addComponent<BoxCollider>().setTrigger(true);
        ObjRef o = w.createObject("O");
        auto& rb = o->addComponent<Rigidbody>();
        o->addComponent<BoxCollider>();
        rb.setVelocity({0.3, 2, 5});
        for (int i = 0; i < 100; ++i) w.step(1.0 / 50);
        return o->position();
    };
    const Vec3 a = run(), b = run();
    EXPECT_EQ(a, b);  // bit for bit
}

}  // namespace
