/*
 * Drives the bus along a curved route with the autopilot and checks where it goes, how it resumes
 * after being moved, and what driveUntil reports when a drive cannot finish. The fixture adds a
 * path, an AutopilotRoute that refers to it and a row of trigger volumes to the bus world. A
 * script on the bus records the volumes it enters, so a test can compare the order of entry with
 * the order of placement.
 */
#include "BusFixture.h"
#include "platform/paths/WaypointPath.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleRegistry.h"

#include <cmath>

using namespace bw;
using namespace bw::test;

namespace {

// Notes the tags of the volumes the bus enters, in order.
class Passenger : public Script {
public:
    std::vector<std::string> entered;
    void onTriggerEnter(TriggerShape& other) override { entered.push_back(other.tag()); }
};

class AutopilotTest : public BusFixture {
protected:
    AutopilotTest()
    {
        // The engine must run before the autopilot can move the bus; one test stops it again to
        // show this.
        bus.vc->startEngine();
        passenger = &bus.object->addComponent<Passenger>();
        // About 450 m: a straight, a long left bend, a right bend, a straight.
        ObjRef level = w.createObject("Level01");
        ObjRef routeObj = w.createObject("Route", level);
        const Vec3 points[] = {{0, 0, 0},     {0, 0, 60},    {-10, 0, 110}, {-45, 0, 150}, {-95, 0, 165},
                               {-140, 0, 185}, {-160, 0, 225}, {-160, 0, 280}, {-160, 0, 340}};
        // The path is given no points directly: it takes its shape from these children of the
        // route object, in the order they are created.
        for (const Vec3& p : points) w.createObject("P", routeObj)->setPosition(p);
        path = &routeObj->addComponent<WaypointPath>();
        level->addComponent<AutopilotRoute>().path = CompRef<WaypointPath>(path);
        // A row of volumes on the route, every 25 m.
        for (int i = 1; i * 25.0 < path->length() - 10; ++i) {
            ObjRef v = w.createObject("Volume", level);
            // Turned to face along the route, so the 8 m side lies across it and the 3 m side
            // along it.
            v->setPose(path->pointAt(i * 25.0) + Vec3{0, 1.5, 0}, Quat::lookRotation(path->directionAt(i * 25.0)));
            v->setTag("V" + std::to_string(i));
            auto& box = v->addComponent<BoxCollider>();
            box.setTrigger(true);
            box.setSize({8, 4, 3});
            tags.push_back(v->tag());
        }
    }
    bool arrived() const
    {
        // The fixture puts no Autopilot on the bus, so the component is looked up on each call and
        // may be null until a drive has engaged one.
        const auto* p = bus.object->getComponent<Autopilot>();
        return p != nullptr && p->arrived() && bus.rb->speed() < 0.1;
    }
    Passenger* passenger;
    WaypointPath* path;
    std::vector<std::string> tags;
};

TEST_F(AutopilotTest, DrivesACurvedRouteThroughItsVolumesInOrder)
{
    ASSERT_GT(path->length(), 400);
    ASSERT_GE(tags.size(), 15u);
    const DriveResult r = driveUntil(w, [&] { return arrived(); }, 120);
    ASSERT_TRUE(r.ok) << r.message;
    // 450 m at 40 km/h, or 11.1 m/s, takes about 41 s; the rest of the limit covers starting,
    // bends and stopping.
    EXPECT_LT(r.seconds, 75) << "about 450 m at up to 40 km/h";
    EXPECT_EQ(passenger->entered, tags);
    const auto* pilot = bus.object->getComponent<Autopilot>();
    EXPECT_LT(pilot->maxOffRoute(), 1.5) << "within a lane of the route";
    EXPECT_LT(distance(bus.object->position(), path->pointAt(path->length())), 3);
    EXPECT_FALSE(pilot->engaged()) << "disengaged when the drive is over";
}

TEST_F(AutopilotTest, CarriesOnFromWhereAStopPutTheBus)
{
    Autopilot* pilot = engageRoute(w);
    ASSERT_NE(pilot, nullptr);
    seconds(12);
    const double before = pilot->progress();
    ASSERT_GT(before, 30);

    // A stop sequence: controls away, the bus held and placed further on, controls back.
    bus.controls->setActive(false);
    bus.rb->drag = 8;
    seconds(2);
    bus.object->setPose(path->pointAt(300), Quat::lookRotation(path->directionAt(300)));
    seconds(1);
    EXPECT_LT(bus.rb->speed(), 0.05) << "no one drives while the controls are hidden";
    // The drag must go back to 0 before the drive resumes, since a drag this high holds the bus
    // even under full throttle.
    bus.rb->drag = 0;
    bus.controls->setActive(true);
    seconds(1);
    EXPECT_GT(pilot->progress(), 299);
    EXPECT_LT(pilot->progress(), 305);

    // The bus now stands in V12, centred at 300 m, so an entry recorded while it was placed there
    // is dropped. The next volume ahead is V13 at 325 m.
    passenger->entered.clear();
    const DriveResult r = driveUntil(w, [&] { return arrived(); }, 60);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_FALSE(passenger->entered.empty());
    EXPECT_EQ(passenger->entered.front(), "V13") << "the first volume after 300 m";
}

TEST_F(AutopilotTest, ObeysTheEngineAndTheDrag)
{
    bus.vc->stopEngine();
    DriveResult r = driveUntil(w, [&] { return arrived(); }, 5);
    EXPECT_FALSE(r.ok);
    EXPECT_LT(bus.rb->speed(), 0.01);
    EXPECT_NE(r.message.find("not met after 5 s"), std::string::npos) << r.message;

    bus.vc->startEngine();
    bus.rb->drag = 7;
    // The condition is never met, so the call runs its full 5 s with the engine on and the drag
    // alone holds the bus back.
    r = driveUntil(w, [&] { return false; }, 5);
    EXPECT_LT(bus.vc->speedKmh(), 5) << "drag 7 holds the bus however it is driven";
}

TEST_F(AutopilotTest, DriveUntilReportsWhatIsMissing)
{
    const DriveResult done = driveUntil(w, [] { return true; });
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.seconds, 0);

    // The condition below is true from the start, yet the call must fail: a missing route is
    // reported before the condition can count as success.
    AutopilotRoute::current(w)->gameObject().setActive(false);  // the level's content goes
    const DriveResult none = driveUntil(w, [] { return true; });
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.message, "the scene has no active AutopilotRoute");
}

}  // namespace
