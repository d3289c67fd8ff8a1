#include "platform/paths/PathFollower.h"
#include "platform/paths/WaypointPath.h"
#include "platform/runtime/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace bw;

namespace {

class PathTest : public ::testing::Test {
protected:
    PathTest()
    {
        Log::get().setEcho(false);
        registerPathTypes();
    }
    // A path whose waypoints are children of the path object.
    WaypointPath& pathThrough(const std::string& name, std::initializer_list<Vec3> points, bool smooth = true)
    {
        ObjRef o = w.createObject(name);
        for (const Vec3& p : points) w.createObject("P", o)->setPosition(p);
        auto& path = o->addComponent<WaypointPath>();
        path.smooth = smooth;
        return path;
    }
    PathFollower& walker(WaypointPath& path, double speed, Vec3 at = {})
    {
        ObjRef o = w.createObject("Walker");
        o->setPosition(at);
        auto& f = o->addComponent<PathFollower>();
        f.path = CompRef<WaypointPath>(&path);
        f.speed = speed;
        return f;
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) w.step(1.0 / 50);
    }
    World w;
};

TEST_F(PathTest, CurvePassesThroughItsWaypointsAndMeasuresItsLength)
{
    auto& straight = pathThrough("Straight", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, false);
    EXPECT_DOUBLE_EQ(straight.length(), 20);
    EXPECT_EQ(straight.pointAt(15), (Vec3{5, 0, 10}));
    EXPECT_EQ(straight.directionAt(15), (Vec3{1, 0, 0}));
    EXPECT_EQ(straight.pointAt(-3), (Vec3{0, 0, 0}));
    EXPECT_EQ(straight.pointAt(99), (Vec3{10, 0, 10}));
    EXPECT_NEAR(straight.closestDistance({4, 0, 12}), 14, 1e-12);
    EXPECT_NEAR(straight.closestDistance({4, 0, 12}, 0, 8), 8, 1e-12);

    // Seven waypoints on a quarter circle of radius 50: the curve follows the arc.
    ObjRef arc = w.createObject("Arc");
    for (int i = 0; i <= 6; ++i) {
        const double a = i * 15.0 * 3.14159265358979 / 180;
        w.createObject("P", arc)->setPosition({50 - 50 * std::cos(a), 0, 50 * std::sin(a)});
    }
    auto& curve = arc->addComponent<WaypointPath>();
    for (const Vec3& p : curve.controlPoints()) EXPECT_LT(distance(curve.pointAt(curve.closestDistance(p)), p), 1e-9);
    EXPECT_NEAR(curve.length(), 50 * 3.14159265358979 / 2, 0.05);
    EXPECT_NEAR(curve.curvatureAt(curve.length() / 2), 1 / 50.0, 0.001);
    EXPECT_NEAR(distance(curve.pointAt(curve.length() / 3), {50, 0, 0}), 50, 0.01);

    // Moving a waypoint reshapes the path.
    const auto rev = straight.revision();
    straight.gameObject().child(2)->setPosition({20, 0, 10});
    EXPECT_DOUBLE_EQ(straight.length(), 30);
    EXPECT_GT(straight.revision(), rev);
}

// A closed curve places any distance exactly where the remainder of the
// distance by its length falls, to the bit, and placeAt agrees with
// pointAt and directionAt.
TEST_F(PathTest, ClosedCurveWrapsDistancesExactly)
{
    PathCurve c;
    c.closed = true;
    c.samples = {{0, 0, 0}, {3, 0, 0}, {3, 0, 3.3}, {0.1, 0, 3}, {0, 0, 0}};
    c.distances = {0};
    for (std::size_t i = 1; i < c.samples.size(); ++i)
        c.distances.push_back(c.distances.back() + distance(c.samples[i - 1], c.samples[i]));
    const double len = c.length();
    // The curve's meaning, spelt out: the remainder, then the segment it falls in.
    auto expected = [&](double d) {
        d = std::fmod(std::fmod(d, len) + len, len);
        std::size_t i = 0;
        while (i + 2 < c.samples.size() && c.distances[i + 1] <= d) ++i;
        const double u = (d - c.distances[i]) / (c.distances[i + 1] - c.distances[i]);
        return c.samples[i] + (c.samples[i + 1] - c.samples[i]) * u;
    };
    for (const double d : {0.0, -0.0, 1e-300, 0.7, 3.0, 6.29, len * 0.999999, std::nextafter(len, 0.0), len,
                           len * 1.5, 5 * len + 0.1, -0.25 * len, -len, -7.5}) {
        EXPECT_EQ(c.pointAt(d), expected(d)) << d;
        Vec3 point, direction;
        c.placeAt(d, point, direction);
        EXPECT_EQ(point, c.pointAt(d)) << d;
        EXPECT_EQ(direction, c.directionAt(d)) << d;
    }
}

TEST_F(PathTest, WaypointListOrPointsInThePathsFrame)
{
    ObjRef a = w.createObject("A"), b = w.createObject("B");
    a->setPosition({1, 0, 0});
    b->setPosition({1, 0, 4});
    ObjRef o = w.createObject("Listed");
    auto& listed = o->addComponent<WaypointPath>();
    listed.waypoints = ObjList{b, a};
    EXPECT_EQ(listed.pointAt(0), (Vec3{1, 0, 4}));
    EXPECT_DOUBLE_EQ(listed.length(), 4);

    ObjRef q = w.createObject("Inline");
    q->setPosition({0, 0, 100});
    q->setEulerAngles({0, 90, 0});
    auto& inline_ = q->addComponent<WaypointPath>();
    inline_.points = List<Vec3>{{0, 0, 0}, {0, 0, 3}};
    EXPECT_NEAR(distance(inline_.pointAt(3), Vec3{3, 0, 100}), 0, 1e-12);
}

TEST_F(PathTest, WalkerWalksAtItsSpeedFacingItsWayAndStopsAtTheEnd)
{
    auto& path = pathThrough("Road", {{0, 0, 0}, {0, 0, 6}, {6, 0, 6}}, false);
    auto& f = walker(path, 2);
    GameObject& o = f.gameObject();
    frames(1);  // starts: the first frame's step lands on the path
    frames(100);  // 2 s: 4 m along the first leg
    EXPECT_NEAR(o.position().z, 4.04, 1e-9);
    EXPECT_LT(angleBetween(o.rotation(), Quat::identity()), 1e-6);
    frames(150);  // 3 s more: round the corner, facing +x
    EXPECT_NEAR(o.position().x, 4.04, 1e-9);
    EXPECT_LT(angleBetween(o.rotation(), Quat::euler(0, 90, 0)), 1e-6);
    frames(100);
    EXPECT_TRUE(f.finished());
    EXPECT_EQ(o.position(), (Vec3{6, 0, 6}));
    EXPECT_DOUBLE_EQ(f.distance(), 12);
}

// A walker turning slowly aims where its offset says, even when the offset
// changes halfway through the turn.
TEST_F(PathTest, SlowTurnFollowsARotationOffsetChangedMidTurn)
{
    auto& path = pathThrough("Road", {{0, 0, 0}, {20, 0, 0}}, false);
    auto& f = walker(path, 1);
    f.turnSpeed = 45;  // a quarter turn to +x takes 2 s
    GameObject& o = f.gameObject();
    frames(51);  // about half way round
    const double left = angleBetween(o.rotation(), Quat::euler(0, 90, 0));
    EXPECT_GT(left, 30);
    EXPECT_LT(left, 60);
    f.rotationOffset = {0, -90, 0};  // now facing the way means facing +z again
    frames(150);
    EXPECT_LT(angleBetween(o.rotation(), Quat::identity()), 1e-6);
    f.rotationOffset = {};
    frames(150);
    EXPECT_LT(angleBetween(o.rotation(), Quat::euler(0, 90, 0)), 1e-6);
}

// What a walker keeps from frame to frame (its place on the curve, its last
// turn) gives way when the path is reshaped or re-spaced or its parent turns.
TEST_F(PathTest, WalkerFollowsAPathReshapedUnderItAndAParentThatTurns)
{
    ObjRef crowd = w.createObject("Crowd");
    ObjRef loop = w.createObject("Loop");
    auto& path = loop->addComponent<WaypointPath>();
    path.points = List<Vec3>{{0, 0, 0}, {0, 0, 10}};
    path.smooth = false;
    auto& f = walker(path, 2);
    f.turnSpeed = 0;
    GameObject& o = f.gameObject();
    o.setParent(crowd);
    frames(26);  // 1 m along
    auto onCurve = [&] {
        Vec3 point, direction;
        path.curve().placeAt(f.distance(), point, direction);
        return distance(o.position(), point);
    };
    EXPECT_NEAR(onCurve(), 0, 1e-12);

    path.points = List<Vec3>{{0, 0, 0}, {10, 0, 0}};
    path.rebake();
    frames(1);
    EXPECT_NEAR(onCurve(), 0, 1e-12);
    EXPECT_LT(angleBetween(o.rotation(), Quat::euler(0, 90, 0)), 1e-9);

    const auto revision = path.revision();
    path.spacing = 0.25;
    EXPECT_GT(path.revision(), revision);
    EXPECT_EQ(path.curve().samples.size(), 41u);

    crowd->setEulerAngles({0, 30, 0});
    frames(1);
    EXPECT_NEAR(onCurve(), 0, 1e-12);
    EXPECT_LT(angleBetween(o.rotation(), Quat::euler(0, 90, 0)), 1e-9);
}

TEST_F(PathTest, DisablingStopsItWhereItIsAndANewPathStartsOver)
{
    auto& road = pathThrough("Road", {{0, 0, 0}, {0, 0, 100}}, false);
    auto& lane = pathThrough("Lane", {{50, 0, 0}, {50, 0, 10}}, false);
    auto& f = walker(road, 5);
    GameObject& o = f.gameObject();
    frames(50);
    const Vec3 stopped = o.position();
    f.setEnabled(false);
    frames(50);
    EXPECT_EQ(o.position(), stopped);
    f.setEnabled(true);
    frames(10);
    EXPECT_NEAR(o.position().z, stopped.z + 1, 1e-9);

    // A new path: straight to its start, then along it.
    f.path = CompRef<WaypointPath>(&lane);
    frames(1);
    EXPECT_TRUE(f.approaching());
    EXPECT_DOUBLE_EQ(f.distance(), 0);
    frames(700);  // 52 m to the start and 10 m along, at 5 m/s
    EXPECT_TRUE(f.finished());
    EXPECT_EQ(o.position(), (Vec3{50, 0, 10}));

    // Without the approach it jumps to the start.
    auto& g = walker(road, 1, {7, 7, 7});
    g.approachStart = false;
    frames(1);
    EXPECT_NEAR(distance(g.gameObject().position(), Vec3{0, 0, 0.02}), 0, 1e-9);
}

// Notes where a walker stands in its onUpdate and onLateUpdate.
class Watcher : public Script {
public:
    GameObject* walker = nullptr;
    std::vector<double> inUpdate, inLateUpdate;
    void onUpdate() override { inUpdate.push_back(walker->position().z); }
    void onLateUpdate() override { inLateUpdate.push_back(walker->position().z); }
};

// The walkers move together right after the scripts' onUpdate, whichever
// script came first, so every onUpdate sees them where the last frame left
// them and every onLateUpdate where this one takes them.
TEST_F(PathTest, WalkersMoveAfterTheScriptsUpdateAndBeforeTheirLateUpdate)
{
    auto& road = pathThrough("Road", {{0, 0, 0}, {0, 0, 100}}, false);
    ObjRef early = w.createObject("Early");
    auto& before = early->addComponent<Watcher>();
    auto& f = walker(road, 5);
    auto& after = w.createObject("Late")->addComponent<Watcher>();
    before.walker = after.walker = &f.gameObject();
    frames(3);  // 0.1 m a frame, the first landing on the path and moving on
    for (Watcher* watcher : {&before, &after}) {
        ASSERT_EQ(watcher->inUpdate.size(), 3u);
        ASSERT_EQ(watcher->inLateUpdate.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(watcher->inUpdate[i], 0.1 * static_cast<double>(i), 1e-12) << watcher->gameObject().name();
            EXPECT_NEAR(watcher->inLateUpdate[i], 0.1 * static_cast<double>(i + 1), 1e-12)
                << watcher->gameObject().name();
        }
    }
}

// A crowd whose walkers stop, go and leave in its middle: each keeps its own walk.
TEST_F(PathTest, WalkersStoppedStartedOrDestroyedAmongOthersKeepTheirOwnWalks)
{
    std::vector<PathFollower*> crowd;
    for (int i = 0; i < 4; ++i) {
        auto& lane = pathThrough("Lane" + std::to_string(i), {{i * 10.0, 0, 0}, {i * 10.0, 0, 100}}, false);
        crowd.push_back(&walker(lane, 1.0 + i, {i * 10.0, 0, 0}));
    }
    frames(50);  // 1 s along
    auto along = [&](int i) { return crowd[static_cast<std::size_t>(i)]->gameObject().position().z; };
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(along(i), 1.0 + i, 1e-9) << i;

    crowd[1]->setEnabled(false);
    w.destroyImmediate(crowd[0]->object());
    frames(50);
    EXPECT_NEAR(along(1), 2, 1e-9);
    EXPECT_NEAR(crowd[1]->distance(), 2, 1e-9);
    EXPECT_NEAR(along(2), 6, 1e-9);
    EXPECT_NEAR(along(3), 8, 1e-9);

    crowd[1]->setEnabled(true);
    crowd[3]->approachStart = false;
    crowd[3]->restart();
    frames(50);
    EXPECT_NEAR(along(1), 4, 1e-9);
    EXPECT_NEAR(along(2), 9, 1e-9);
    EXPECT_NEAR(along(3), 4, 1e-9);
    EXPECT_NEAR(crowd[3]->distance(), 4, 1e-9);
}

}  // namespace
