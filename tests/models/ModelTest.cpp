// Reading the game's models: what the buses and people carry, how their
// animations sample, and the one error a bad file gives.
#include "platform/models/Model.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace bw::models {
namespace {

namespace fs = std::filesystem;

fs::path modelsDir()
{
    return fs::path(BUSWAY_SOURCE_DIR) / "content" / "models";
}

// Binary mode keeps the bytes exact, with no newline translation. A file that cannot be opened
// gives an empty string, not an error.
std::string bytesOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Models, EachBusCarriesThePartsTheScenesMove)
{
    for (const char* name : {"bus_city", "bus_double", "bus_coach", "minibus"}) {
        SCOPED_TRACE(name);
        const ModelRef m = loadModel(modelsDir() / (std::string(name) + ".glb"), name);
        // findNode gives an index into the model's nodes, so zero is a valid find and only a
        // negative result means the part is missing.
        for (const char* node : {"Body", "DoorFront", "DoorRear", "WheelFL", "WheelFR", "WheelRL", "WheelRR", "BusMirrors",
                                 "BusDriver"})
            EXPECT_GE(m->findNode(node), 0) << node;
        std::vector<std::string> materials;
        for (const Material& mat : m->materials) materials.push_back(mat.name);
        for (const char* place : {"Paint", "Glass", "Flag", "Pattern", "Plate", "HeadLight", "TailLight", "Sign"})
            EXPECT_NE(std::find(materials.begin(), materials.end(), place), materials.end()) << place;
        EXPECT_NE(m->findAnimation("Open"), nullptr);
        EXPECT_NE(m->findAnimation("Close"), nullptr);
        EXPECT_GT(m->triangleCount(), 300u);
        // ASSERT rather than EXPECT: the first normal that is not of unit length, within 0.001,
        // ends the test instead of reporting every vertex after it.
        for (const Mesh& mesh : m->meshes)
            for (const Primitive& p : mesh.primitives)
                for (const Vertex& v : p.vertices)
                    ASSERT_NEAR(std::hypot(v.normal[0], v.normal[1], v.normal[2]), 1.0, 1e-3);
    }
    // The three garage buses differ in shape, not only in colour.
    const double h1 = loadModel(modelsDir() / "bus_city.glb", "a")->meshes[0].primitives[0].boundsMax.y;
    const double h2 = loadModel(modelsDir() / "bus_double.glb", "b")->meshes[0].primitives[0].boundsMax.y;
    const double h3 = loadModel(modelsDir() / "bus_coach.glb", "c")->meshes[0].primitives[0].boundsMax.y;
    // The two margins add up: the double-decker must top the coach by more than 0.4 and the coach
    // the city bus by as much, so the double-decker stands more than 0.8 above the city bus.
    EXPECT_GT(h2, h3 + 0.4);
    EXPECT_GT(h3, h1 + 0.4);
}

TEST(Models, DoorsOpenAndHoldThenClose)
{
    const ModelRef m = loadModel(modelsDir() / "bus_city.glb", "bus_city.glb");
    const int leaf = m->findNode("LeafFront");
    ASSERT_GE(leaf, 0);
    const Animation& open = *m->findAnimation("Open");
    const Animation& close = *m->findAnimation("Close");
    EXPECT_FALSE(open.loop);
    // Each sample starts from fresh rest poses, because applyAnimation writes into the list it is
    // given; no sample can then inherit anything from the one before.
    const auto at = [&](const Animation& a, double t) {
        std::vector<Pose> poses = m->restPoses();
        m->applyAnimation(a, t, poses);
        return poses[leaf].translation;
    };
    const Vec3 rest = m->restPoses()[leaf].translation;
    EXPECT_NEAR(distance(at(open, 0), rest), 0, 1e-6);
    // Open starts at the rest pose and Close ends there, so playing one after the other leaves the
    // leaf where it began.
    const Vec3 shut = at(close, close.duration);
    EXPECT_NEAR(distance(shut, rest), 0, 1e-6);
    const Vec3 wide = at(open, open.duration);
    EXPECT_GT(distance(wide, rest), 0.4);                        // slid along the side
    EXPECT_NEAR(distance(at(open, open.duration + 5), wide), 0, 1e-9);  // and held open
    // Halfway through, the leaf must be more than 0.05 from both ends, which shows that it slides
    // rather than jumps. With a travel of 0.5, it would have to lie between 0.05 and 0.45 from
    // rest.
    const Vec3 half = at(open, open.duration / 2);
    EXPECT_GT(distance(half, rest), 0.05);
    EXPECT_LT(distance(half, rest), distance(wide, rest) - 0.05);
}

TEST(Models, PeopleWalkInALoopAndSit)
{
    const ModelRef m = loadModel(modelsDir() / "person_0.glb", "person_0.glb");
    const Animation* walk = m->findAnimation("Walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(walk->loop);
    const int leg = m->findNode("LegL");
    const auto legAt = [&](const Animation& a, double t) {
        std::vector<Pose> poses = m->restPoses();
        m->applyAnimation(a, t, poses);
        return poses[leg].rotation;
    };
    // The two samples are half a cycle apart, where a leg swinging to and fro is on opposite
    // sides; they must differ by more than 40 degrees.
    EXPECT_GT(angleBetween(legAt(*walk, walk->duration / 4), legAt(*walk, 3 * walk->duration / 4)), 40);
    // A time past the end wraps round: one whole duration later the leg is back in the same pose.
    EXPECT_LT(angleBetween(legAt(*walk, 0.1), legAt(*walk, 0.1 + walk->duration)), 1e-3);
    const Animation* sit = m->findAnimation("Sit");
    ASSERT_NE(sit, nullptr);
    // Measured at the clip's last moment and against no rotation at all, not against the rest
    // pose.
    EXPECT_GT(angleBetween(legAt(*sit, sit->duration), Quat::identity()), 80);
    // Figures differ in height.
    const auto top = [&](const char* file) {
        const ModelRef p = loadModel(modelsDir() / file, file);
        const auto poses = p->restPoses();
        return poses[p->findNode("Hips")].translation.y + poses[p->findNode("Head")].translation.y;
    };
    EXPECT_GT(top("person_2.glb") - top("person_3.glb"), 0.2);
}

TEST(Models, ABadFileIsOneErrorNamingItAndWhatIsWrong)
{
    test::TempDir dir;
    // A sound model serves twice: cut in half as a bad case, and whole at the end for the library
    // to load.
    const std::string good = bytesOf(modelsDir() / "tree.glb");
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"text.glb", "this is not a model", "not a readable glTF binary file"},
        {"cut.glb", good.substr(0, good.size() / 2), "not a readable glTF binary file"},
        {"empty.glb", "", "not a readable glTF binary file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // loadModel opens the file.
        std::ofstream(dir.path() / c.name, std::ios::binary) << c.bytes;
        try {
            // The second argument is the name the error must carry, so the message starts with
            // "models/cut.glb: " and not with the scratch directory's path.
            loadModel(dir.path() / c.name, std::string("models/") + c.name);
            ADD_FAILURE() << "loaded";
        } catch (const ModelError& e) {
            const std::string what = e.what();
            // Searching backwards from position 0 can match only at the very start, so this checks
            // the prefix.
            EXPECT_EQ(what.rfind(std::string("models/") + c.name + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
    ModelLibrary library(dir.path());
    EXPECT_THROW(library.get("none.glb"), ModelError);
    try {
        library.get("none.glb");
    } catch (const ModelError& e) {
        EXPECT_STREQ(e.what(), "none.glb: the model file does not exist");
    }
    // The file appears only after the library was made and has already failed on another name, so
    // get has to look on disk when asked.
    std::ofstream(dir.path() / "tree.glb", std::ios::binary) << good;
    const ModelRef first = library.get("tree.glb");
    EXPECT_EQ(library.get("tree.glb"), first);  // read once
}

}  // namespace
}  // namespace bw::models
