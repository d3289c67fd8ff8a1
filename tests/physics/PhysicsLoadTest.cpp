// Physics values a scene file may not give: a body without mass, a box of
// negative size. Each is refused at load with one error naming the object
// and the field.
#include "PhysicsFixture.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneLoader.h"

#include <gmock/gmock.h>

namespace bw::test {
namespace {

using ::testing::HasSubstr;

class PhysicsLoad : public PhysicsFixture {};

TEST_F(PhysicsLoad, ValuesThatWouldBreakTheSimulationAreRefused)
{
    struct Case {
        const char* component;
        const char* message;
    };
    for (const Case c : {
             Case{R"({"type": "Rigidbody", "mass": 0})", "object 'Bus': Rigidbody.mass: expected a mass above 0, found 0"},
             Case{R"({"type": "Rigidbody", "mass": -5})", "object 'Bus': Rigidbody.mass: expected a mass above 0, found -5"},
             Case{R"({"type": "BoxCollider", "size": [1, -2, 1]})",
                  "object 'Bus': BoxCollider.size: expected a size of 0 or more on each axis, found [1,-2,1]"},
         }) {
        SCOPED_TRACE(c.component);
        const std::string text = std::string(R"({"objects": [{"name": "Bus", "components": [)") + c.component + "]}]}";
        try {
            instantiateScene(w, SceneFile::parse(text, "Level.json"));
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            EXPECT_THAT(e.what(), HasSubstr("Level.json"));
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        EXPECT_EQ(w.objectCount(), 0u);
    }
    instantiateScene(w, SceneFile::parse(R"({"objects": [{"name": "Bus", "components": [
        {"type": "Rigidbody", "mass": 12000}, {"type": "BoxCollider", "size": [2.5, 0, 12]}]}]})", "Level.json"));
    EXPECT_EQ(w.objectCount(), 1u);
}

}  // namespace
}  // namespace bw::test
