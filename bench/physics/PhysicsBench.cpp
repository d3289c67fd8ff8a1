// Cost of the physics step on a level-sized scene: a bus driving a curved
// route of 1.5 km through 150 trigger volumes, 60 walkers beside it (idle or
// walking), 100 ground tiles; and how fast the autopilot drives that route.
#include "platform/paths/PathFollower.h"
#include "platform/paths/WaypointPath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/World.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/VehicleController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

using namespace bw;

namespace {

// The bus's trigger handler: reads the tag of every volume it enters.
class Player : public Script {
public:
    int checkpoints = 0;
    void onTriggerEnter(TriggerShape& other) override
    {
        // A volume counts again when a later lap enters it, because nothing resets the count
        // between laps.
        if (other.compareTag("Check_Point")) ++checkpoints;
    }
};

// The raw pointers refer to components owned by world, so they hold just as long as this struct
// lives. The constructor's order matters: the road comes before its marker, the controls before
// the bus, and both road and bus before engageRoute.
struct Level {
    World world;
    ObjRef bus;
    VehicleController* vc = nullptr;
    Rigidbody* rb = nullptr;
    WaypointPath* route = nullptr;
    Autopilot* pilot = nullptr;
    std::vector<PathFollower*> walkers;

    explicit Level(bool walking)
    {
        Log::get().setEcho(false);
        registerVehicleTypes();
        installPhysics(world);
        for (int x = 0; x < 10; ++x)
            for (int z = 0; z < 10; ++z) {
                ObjRef tile = world.createObject("Ground");
                // Tiles are 1 m thick and centred at y -0.5, so their tops meet the road at y 0.
                // Centres run from -900 to 900 in x and -200 to 1600 in z, well past the road's
                // edges.
                tile->setPosition({-900 + x * 200.0, -0.5, -200 + z * 200.0});
                tile->addComponent<BoxCollider>().setSize({200, 1, 200});
            }
        // A winding road of about 1.5 km.
        ObjRef road = world.createObject("Route");
        for (int i = 0; i <= 30; ++i) {
            const double z = i * 50.0;
            world.createObject("P", road)->setPosition({60 * std::sin(i * 0.45), 0, z});
        }
        // Added after the P objects are in place: no point list is set here, so the points come
        // from these children, and the length is read just below.
        route = &road->addComponent<WaypointPath>();
        // engageRoute is given just the world, so it has to find the road through this component.
        world.createObject("Level")->addComponent<AutopilotRoute>().path = CompRef<WaypointPath>(route);
        const double length = route->length();
        for (int i = 0; i < 150; ++i) {
            // With a length of 1515 m the spacing is 1500 / 150 = 10 m, and the last volume, i =
            // 149, sits at 1495 m.
            const double d = 5 + i * (length - 15) / 150;
            ObjRef v = world.createObject("Volume");
            // Turned to the road's direction so that the 8 m side lies across it. At 4 m high and
            // centred 1.5 m up, the box spans y -0.5 to 3.5, which overlaps the bus body's 0.5 to
            // 3.1.
            v->setPose(route->pointAt(d) + Vec3{0, 1.5, 0}, Quat::lookRotation(route->directionAt(d)));
            v->setTag("Check_Point");
            auto& box = v->addComponent<BoxCollider>();
            box.setTrigger(true);
            box.setSize({8, 4, 3});
        }
        // Walkers on small loops beside the road, every 25 m.
        for (int i = 0; i < 60; ++i) {
            const Vec3 c = route->pointAt(10 + i * (length - 20) / 60) + Vec3{7, 0, 0};
            ObjRef loop = world.createObject("Walk");
            for (const Vec3 off : {Vec3{0, 0, 0}, Vec3{4, 0, 0}, Vec3{4, 0, 4}, Vec3{0, 0, 4}})
                world.createObject("P", loop)->setPosition(c + off);
            auto& path = loop->addComponent<WaypointPath>();
            path.closed = true;
            ObjRef w = world.createObject("Walker");
            // Half the 1.8 m height, so the box stands on the ground instead of sinking into it.
            w->setPosition(c + Vec3{0, 0.9, 0});
            w->setTag("Peoples_in_Bus");
            w->addComponent<BoxCollider>().setSize({0.5, 1.8, 0.5});
            auto& f = w->addComponent<PathFollower>();
            f.path = CompRef<WaypointPath>(&path);
            f.loop = true;
            f.speed = 1.4;
            // Idle walkers keep their collider and follower, so the two variants hold the same
            // objects and differ just in motion.
            f.setEnabled(walking);
            walkers.push_back(&f);
        }
        ObjRef controls = world.createObject("Controlles");
        controls->addComponent<DrivingControls>();
        bus = world.createObject("Bus");
        bus->setTag("Player");
        world.beginBatch();
        rb = &bus->addComponent<Rigidbody>();
        rb->mass = 12000;
        // Turned off so that the value below holds: 1.0 m up, 0.8 m under the middle of the body
        // box, which makes the bus harder to tip in bends.
        rb->autoCenterOfMass = false;
        rb->centerOfMass = {0, 1.0, 0};
        auto& body = bus->addComponent<BoxCollider>();
        body.setSize({2.5, 2.6, 12});
        body.setCenter({0, 1.8, 0.5});
        vc = &bus->addComponent<VehicleController>();
        vc->controls = controls;
        vc->engineOn = true;
        bus->addComponent<Player>();
        world.endBatch();
        pilot = engageRoute(world);
        // Two simulated seconds with the pilot engaged, so that the first steps of a new world
        // stay out of the timings.
        for (int i = 0; i < 100; ++i) world.step(1.0 / 50);
    }

    // Back to the start once the route is driven, so the bus keeps driving.
    void keepDriving()
    {
        // Without the new pose and engage, iterations after the first arrival would time a bus
        // that has finished its route.
        if (pilot->arrived()) {
            bus->setPose(route->pointAt(0), Quat::lookRotation(route->directionAt(0)));
            pilot->engage(*route);
        }
    }
};

void BM_PhysicsStep(benchmark::State& state)
{
    Level level(state.range(0) != 0);
    for (auto _ : state) {
        level.world.step(1.0 / 50);  // one frame, one physics step
        level.keepDriving();
    }
    state.counters["volumes"] = 150;
    // walkers has 60 entries in both variants, so the argument decides what is reported.
    state.counters["walking"] = static_cast<double>(state.range(0) ? level.walkers.size() : 0);
    state.counters["pairs"] = static_cast<double>(PhysicsWorld::of(level.world)->triggerPairCount());
    state.counters["bus_kmh"] = level.vc->speedKmh();
}
BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(1)->ArgName("walkers")->Unit(benchmark::kMicrosecond);

// The autopilot drives the whole route, frame by frame at 60 or 50 frames
// per second (at 50 every frame has exactly one physics step).
void BM_AutopilotRoute(benchmark::State& state)
{
    const double frame = 1.0 / static_cast<double>(state.range(0));
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A drive uses up its level, so each iteration builds a new one while the timer is paused.
        auto level = std::make_unique<Level>(false);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const DriveResult r = driveUntil(level->world, [&] { return level->pilot->arrived(); }, 600, frame);
        // Timed by a separate clock around the drive alone, to set against the simulated seconds.
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += r.seconds;
        if (!r.ok) state.SkipWithError(r.message.c_str());
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
    state.counters["sim_s"] = simulated / static_cast<double>(state.iterations());
    // Total over total, not a mean of ratios: 500 simulated seconds driven in 2 wall seconds give
    // 250.
    state.counters["x_realtime"] = simulated / wall;
}
BENCHMARK(BM_AutopilotRoute)->Arg(60)->Arg(50)->ArgName("fps")->Unit(benchmark::kMillisecond)->Iterations(5);

// A bus parked on flat ground with its engine off, nothing else in the
// world: once it has come to rest it should cost next to nothing. One
// iteration is one frame of 1/50 s, kept out of line so that a profiler can
// count it alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*parkedFrame*'
[[gnu::noinline]] void parkedFrame(World& world)
{
    world.step(1.0 / 50);
}

void BM_ParkedBus(benchmark::State& state)
{
    Log::get().setEcho(false);
    registerVehicleTypes();
    World world;
    installPhysics(world);
    ObjRef ground = world.createObject("Ground");
    ground->setPosition({0, -0.5, 0});
    ground->addComponent<BoxCollider>().setSize({400, 1, 400});
    ObjRef controls = world.createObject("Controlles");
    controls->addComponent<DrivingControls>();
    ObjRef bus = world.createObject("Bus");
    world.beginBatch();
    auto& rb = bus->addComponent<Rigidbody>();
    rb.mass = 12000;
    rb.autoCenterOfMass = false;
    rb.centerOfMass = {0, 1.0, 0};
    auto& body = bus->addComponent<BoxCollider>();
    body.setSize({2.5, 2.6, 12});
    body.setCenter({0, 1.8, 0.5});
    bus->addComponent<VehicleController>().controls = controls;
    world.endBatch();
    for (int i = 0; i < 300; ++i) world.step(1.0 / 50);  // settles on its wheels
    for (auto _ : state) parkedFrame(world);
}
BENCHMARK(BM_ParkedBus)->Iterations(2000)->Unit(benchmark::kNanosecond);

// One frame of the walkers, out of line for the same reason.
[[gnu::noinline]] void walkFrame(World& world)
{
    world.step(1.0 / 60);
}

// Walkers alone on the level's ground, each walking a small loop with a
// trigger collider, as the city's walkers do; the figure is per walker and
// frame (1/60 s).
void BM_WalkingWalkers(benchmark::State& state)
{
    Log::get().setEcho(false);
    registerVehicleTypes();
    World world;
    installPhysics(world);
    for (int x = 0; x < 10; ++x)
        for (int z = 0; z < 10; ++z) {
            ObjRef tile = world.createObject("Ground");
            tile->setPosition({-900 + x * 200.0, -0.5, -200 + z * 200.0});
            tile->addComponent<BoxCollider>().setSize({200, 1, 200});
        }
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        const Vec3 c{-600.0 + (i % 40) * 30.0, 0, -100.0 + (i / 40) * 30.0};
        ObjRef loop = world.createObject("Loop");
        loop->setPosition(c);
        auto& path = loop->addComponent<WaypointPath>();
        path.points = List<Vec3>{{0, 0, 0}, {3, 0, 0}, {3, 0, 3}, {0, 0, 3}};
        path.closed = true;
        path.smooth = false;
        ObjRef w = world.createObject("Walker");
        w->setPosition(c);
        w->setTag("Peoples_in_Bus");
        world.beginBatch();
        auto& f = w->addComponent<PathFollower>();
        f.path = CompRef<WaypointPath>(&path);
        f.loop = true;
        f.speed = 1.4;
        auto& body = w->addComponent<BoxCollider>();
        body.setTrigger(true);
        body.setSize({0.6, 1.8, 0.6});
        body.setCenter({0, 0.9, 0});
        world.endBatch();
    }
    // Two seconds to get going (counted with the timed frames by a profiler).
    for (int i = 0; i < 120; ++i) walkFrame(world);
    for (auto _ : state) walkFrame(world);
    state.counters["ns_per_walker"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WalkingWalkers)->Arg(200)->Arg(400)->ArgName("walkers")->Unit(benchmark::kMicrosecond);
// The same, a fixed number of frames (600 after the 120 to get going), for
// counting instructions.
BENCHMARK(BM_WalkingWalkers)->Arg(200)->Arg(400)->ArgName("walkers")->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
