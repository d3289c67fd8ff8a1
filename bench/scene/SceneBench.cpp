// Loading a large generated scene: 5,000 objects, two components each, with
// fields and references by path and by id. Goal: parse and build in 50 ms.
#include "platform/runtime/World.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace bw {
namespace {

class Axle : public Component {
public:
    Color paint;
    bool driven = false;
    List<ObjRef> linked;
    // The names must match the keys that objectText writes for this component.
    static void bind(Binder<Axle>& b) { b.field("paint", &Axle::paint).field("driven", &Axle::driven).field("linked", &Axle::linked); }
};

class Wheel : public Script {
public:
    int spokes = 0;
    double radius = 0;
    std::string label;
    Vec3 offset;
    // Both references are written as paths: hub names the next root, and axle names the wheel's
    // own object, from which the Axle component is taken.
    ObjRef hub;
    CompRef<Axle> axle;
    static void bind(Binder<Wheel>& b)
    {
        b.field("spokes", &Wheel::spokes)
            .field("radius", &Wheel::radius)
            .field("label", &Wheel::label)
            .field("offset", &Wheel::offset)
            .field("hub", &Wheel::hub)
            .field("axle", &Wheel::axle);
    }
    void onCreate() override { ++created; }
    static inline long created = 0;
};

// objectText repeats the total of 5000 as a plain number, so a change to these counts has to be
// made there too.
constexpr int kRoots = 100, kChildren = 7, kGrandchildren = 6;  // 100 * (1 + 7 * (1 + 6)) = 5,000 objects

// One object with its components; refs point at the next root (forward) and at ids anywhere.
std::string objectText(int n, const std::string& path, int root, const std::string& children)
{
    // Wraps round, so root 99 points back at R0 and the reference always has a target.
    const int next = (root + 1) % kRoots;
    // Doubled braces come out as literal ones; single pairs take the arguments in order. The name
    // is the part of the path after its last slash: R3/C2/G1 gives G1, and a root without a slash
    // keeps its whole path. The two linked ids scatter over the file yet stay within 0 to 4999: n
    // = 4000 links to o3000 and o2000.
    return fmt::format(
        R"({{"name": "{}", "id": "o{}", "position": [{}, 0, 1], "rotation": [0, {}, 0], "components": [)"
        R"({{"type": "Wheel", "spokes": {}, "radius": 0.45, "label": "wheel {}", "offset": [0.1, 0.2, 0.3], )"
        R"("hub": "R{}", "axle": "{}"}}, )"
        R"({{"type": "Axle", "paint": "#3366CCFF", "driven": true, "linked": ["#o{}", "#o{}", "R{}"]}}])"
        R"(, "children": [{}]}})",
        path.substr(path.rfind('/') + 1), n, n % 17, n % 360, n % 32, n, next, path, (n * 7) % 5000, (n * 13) % 5000,
        next, children);
}

std::string generateScene()
{
    // Ids are handed out parent first, while the text is built from the inside out, since an
    // object's text contains its children's. Root r gets id 50 * r, so R1 is o50 and R1/C2 is o65.
    int n = 0;
    std::string roots;
    for (int r = 0; r < kRoots; ++r) {
        const std::string rootPath = fmt::format("R{}", r);
        // Taken before the children are made: by the time the root's own text is written, n has
        // moved on by another 49.
        const int rootId = n++;
        std::string children;
        for (int c = 0; c < kChildren; ++c) {
            const std::string childPath = fmt::format("{}/C{}", rootPath, c);
            const int childId = n++;
            std::string grand;
            for (int g = 0; g < kGrandchildren; ++g)
                grand += (g ? ", " : "") + objectText(n++, fmt::format("{}/G{}", childPath, g), r, "");
            // The separator goes before each item but the first, as JSON allows no trailing comma.
            children += (c ? ", " : "") + objectText(childId, childPath, r, grand);
        }
        roots += (r ? ",\n" : "") + objectText(rootId, rootPath, r, children);
    }
    return "{\"objects\": [\n" + roots + "\n]}\n";
}

// The generated content folder, removed at exit.
struct Content {
    // The process id keeps two runs at the same time out of each other's folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("busway-scene-bench-" + std::to_string(::getpid()));
    Content()
    {
        std::filesystem::create_directories(dir / "scenes");
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before a benchmark reads them. The scene name here is the one passed to
        // loadNow.
        std::ofstream(dir / "build.json") << R"({"scenes": ["Fleet"]})";
        std::ofstream(dir / "scenes/Fleet.json") << generateScene();
        // These names are what the scene's type entries refer to, so they must be registered
        // before a scene is built.
        TypeRegistry::get().add<Axle>("Axle");
        TypeRegistry::get().add<Wheel>("Wheel");
        Log::get().setEcho(false);
    }
    ~Content() { std::filesystem::remove_all(dir); }
    std::filesystem::path file() const { return dir / "scenes/Fleet.json"; }
};

const Content& content()
{
    // Built on the first call and shared by the benchmarks after that; its destructor removes the
    // folder when the program ends.
    static const Content c;
    return c;
}

void BM_ParseSceneFile(benchmark::State& state)
{
    // The file is read from disk again in each iteration, so the time covers reading as well as
    // parsing.
    for (auto _ : state) benchmark::DoNotOptimize(SceneFile::read(content().file()));
}

void BM_BuildScene(benchmark::State& state)
{
    // Read once outside the loop, so that just the building is timed; the same parsed file serves
    // every iteration.
    const SceneFile file = SceneFile::read(content().file());
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(instantiateScene(*world, file));
        state.PauseTiming();
        // Tearing down 5,000 objects is kept out of the figure; BM_ReloadThroughManager is the one
        // that includes it.
        world.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(file.objectCount());
}

// The goal: read, parse and build the file into an empty world.
void BM_LoadScene(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(instantiateScene(*world, SceneFile::read(content().file())));
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}

// A full scene change: the previous copy is destroyed, then the file is loaded again.
void BM_ReloadThroughManager(benchmark::State& state)
{
    World world;
    SceneManager& scenes = world.addSystem<SceneManager>(world, content().dir);
    // An untimed first load, so that the first timed one already has a scene to replace.
    scenes.loadNow("Fleet");
    for (auto _ : state) {
        scenes.loadNow("Fleet");
        state.PauseTiming();
        // Drops what the load may have logged, outside the timing, so that entries do not pile up
        // over the iterations.
        Log::get().clear();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ParseSceneFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadThroughManager)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw

BENCHMARK_MAIN();
