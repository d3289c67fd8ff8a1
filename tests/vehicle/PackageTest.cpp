/*
 * Checks that the vehicle components are registered under their names, that scene values reach
 * them through their field bindings, and that path followers can board the bus through a trigger
 * volume. The first test works on the registry and a bare world. The boarding test uses the bus
 * fixture, with a script on the door that reacts as walkers arrive.
 */
#include "BusFixture.h"
#include "platform/paths/PathFollower.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/DriveCamera.h"

using namespace bw;
using namespace bw::test;

namespace {

// Resolves nothing: the fields set here hold plain values.
class NoObjects : public LoadContext {
public:
    ObjRef resolveObject(const json&) override { return {}; }
};

TEST(PackageTypes, EveryComponentIsRegisteredWithItsFields)
{
    registerVehicleTypes();
    registerVehicleTypes();  // again: no harm
    const char* names[] = {"Rigidbody",   "BoxCollider",  "Collider",        "WaypointPath",
                           "PathFollower", "VehicleController", "VehicleRegistry", "DriveCamera",
                           "RainDropEffect", "DrivingControls", "Autopilot",     "AutopilotRoute"};
    for (const char* n : names) {
        const ComponentType* t = TypeRegistry::get().find(n);
        ASSERT_NE(t, nullptr) << n;
        // Collider is the abstract base: it can be found by name, but it has no create function
        // and lists no fields of its own.
        const bool abstract = std::string(n) == "Collider";
        EXPECT_EQ(static_cast<bool>(t->create), !abstract) << n;
        EXPECT_EQ(t->fields.empty(), abstract) << n;
    }

    // Scene values land in the components.
    World w;
    ObjRef o = w.createObject("Bus");
    w.beginBatch();
    auto& box = o->addComponent<BoxCollider>();
    auto& vc = o->addComponent<VehicleController>();
    auto& cam = o->addComponent<DriveCamera>();
    NoObjects ctx;
    // Looks the field up through the component's own type and reads the JSON into it. ASSERT_NE
    // returns from the lambda alone, so an unknown field fails the test without read being called
    // through a null binding.
    auto set = [&](Component& c, const char* field, const json& value) {
        const FieldBinding* f = c.type().findField(field);
        ASSERT_NE(f, nullptr) << field;
        f->read(&c, value, ctx);
    };
    set(box, "size", json::array({2.5, 2.6, 12}));
    set(box, "isTrigger", true);
    set(vc, "maxSpeed", 60);
    set(vc, "engineTorque", 800.5);
    set(cam, "wheelViewEnabled", false);
    set(cam, "currentView", 1);
    w.endBatch();
    EXPECT_EQ(box.size(), (Vec3{2.5, 2.6, 12}));
    EXPECT_TRUE(box.isTrigger());
    EXPECT_EQ(vc.maxSpeed, 60);
    EXPECT_EQ(vc.engineTorque, 800.5);
    EXPECT_FALSE(cam.wheelViewEnabled);
    EXPECT_EQ(cam.currentView, 1);
}

// Seats a walker that reaches the door volume, as the boarding triggers do.
class Boarding : public Script {
public:
    int seated = 0;
    void onTriggerEnter(TriggerShape& other) override
    {
        // The whole tag must match: "Peoples_in_Bus_2" is refused although it begins with the same
        // text.
        if (!other.compareTag("Peoples_in_Bus")) return;
        // Hides the walker on entry, so that it stops taking part and the test can see from its
        // active state who has boarded.
        other.gameObject().setActive(false);
        ++seated;
    }
};

class PackageTest : public BusFixture {};

TEST_F(PackageTest, WalkersOnTheirPathsBoardThroughTheDoorVolume)
{
    seconds(1);
    ObjRef door = w.createObject("Door", bus.object);
    // A local position. The bus stands at the origin with no yaw, so the door is at 1.8, 1, 3 in
    // the world, which is also the last point of the path.
    door->setLocalPosition({1.8, 1, 3});
    door->addComponent<BoxCollider>().setTrigger(true);
    // Sits on the same object as the trigger box, whose entries it receives.
    auto& boarding = door->addComponent<Boarding>();

    ObjRef pathObj = w.createObject("BusWaypoints");
    for (const Vec3 p : {Vec3{8, 1, 3}, Vec3{4, 1, 3}, Vec3{1.8, 1, 3}}) w.createObject("P", pathObj)->setPosition(p);
    auto& path = pathObj->addComponent<WaypointPath>();
    std::vector<ObjRef> walkers;
    for (int i = 0; i < 3; ++i) {
        ObjRef walker = w.createObject("Walker");
        walker->setPosition({12.0 + 2 * i, 1, 3.0 + i});
        walker->setTag(i == 2 ? "Peoples_in_Bus_2" : "Peoples_in_Bus");
        walker->addComponent<BoxCollider>().setSize({0.5, 1.8, 0.5});
        auto& f = walker->addComponent<PathFollower>();
        f.path = CompRef<WaypointPath>(&path);
        // The walker farthest away has about 14.4 m to go, or some 10 s at this speed, so 20 s is
        // enough for all three to reach the door. The third stays active because of its tag, not
        // for lack of time.
        f.speed = 1.5;
        walkers.push_back(walker);
    }
    seconds(20);
    EXPECT_EQ(boarding.seated, 2);
    EXPECT_FALSE(walkers[0]->activeSelf());
    EXPECT_FALSE(walkers[1]->activeSelf());
    EXPECT_TRUE(walkers[2]->activeSelf()) << "another level's passenger stays out";
}

}  // namespace
