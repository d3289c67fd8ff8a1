// Every scene of the build, loaded with every game class registered, holds
// what its scripts index: each required reference set, each indexed list
// long enough. New scenes are covered as soon as they join the build.
#include "GameTestSupport.h"
#include "app/GameSession.h"
#include "platform/models/Model.h"
#include "platform/scene/ContentCheck.h"
#include "platform/services/MeshRenderer.h"
#include "platform/vehicle/VehicleController.h"

#include <gtest/gtest.h>

namespace bw::test {
namespace {

TEST(ContentCheck, EveryBuildSceneHoldsWhatItsScriptsIndex)
{
    Log::get().setEcho(false);
    ScratchDir saves;
    AppOptions options;
    options.saveDir = saves.path();
    options.memoryMB = 4096;
    options.contentDir = contentDir();
    GameSession session(options);
    SceneManager& scenes = SceneManager::of(session.world());
    for (const std::string& name : scenes.buildScenes()) {
        scenes.loadNow(name);
        for (const std::string& problem : checkContent(session.world())) ADD_FAILURE() << name << ": " << problem;
    }
}

// Every model a scene names reads, and has each node its renderers draw:
// the wheels the vehicles turn, the doors the stops open, the mirrors and
// the driver the cameras show and hide. Each vehicle's wheels and steering
// wheel draw a model's node, and the driver view has the driver's eyes.
TEST(ContentCheck, EveryModelASceneNamesHoldsItsNodes)
{
    Log::get().setEcho(false);
    ScratchDir saves;
    AppOptions options;
    options.saveDir = saves.path();
    options.memoryMB = 4096;
    options.contentDir = contentDir();
    GameSession session(options);
    models::ModelLibrary library(contentDir());
    SceneManager& scenes = SceneManager::of(session.world());
    int named = 0;
    for (const std::string& name : scenes.buildScenes()) {
        scenes.loadNow(name);
        World& w = session.world();
        for (const MeshRenderer* mesh : w.findObjectsOfType<MeshRenderer>(true)) {
            if (mesh->model.empty()) continue;
            ++named;
            const std::string where = name + ": MeshRenderer on '" + mesh->gameObject().path() + "'";
            try {
                const models::ModelRef model = library.get(mesh->model);
                if (!mesh->node.empty() && model->findNode(mesh->node) < 0)
                    ADD_FAILURE() << where << ": " << mesh->model << " has no node '" << mesh->node << "'";
                if (!mesh->clip.empty() && model->findAnimation(mesh->clip) == nullptr)
                    ADD_FAILURE() << where << ": " << mesh->model << " has no animation '" << mesh->clip << "'";
            } catch (const models::ModelError& e) {
                ADD_FAILURE() << where << ": " << e.what();
            }
        }
        for (const VehicleController* v : w.findObjectsOfType<VehicleController>(true)) {
            const auto drawsANode = [](const ObjRef& part) {
                const MeshRenderer* mesh = part.isNull() ? nullptr : part->getComponent<MeshRenderer>();
                return mesh != nullptr && !mesh->model.empty() && !mesh->node.empty();
            };
            for (const ObjList* wheels : {&v->frontWheels, &v->rearWheels})
                for (const ObjRef& wheel : *wheels)
                    if (!drawsANode(wheel))
                        ADD_FAILURE() << name << ": a wheel of '" << v->gameObject().path() << "' draws no model's node";
            // The steering wheel the vehicle turns, and the eyes the driver view looks from.
            if (!drawsANode(v->steeringWheel))
                ADD_FAILURE() << name << ": the steering wheel of '" << v->gameObject().path() << "' draws no model's node";
            if (v->driverEyes.isNull())
                ADD_FAILURE() << name << ": '" << v->gameObject().path() << "' has no driver's eyes";
        }
    }
    EXPECT_GT(named, 100);
}

}  // namespace
}  // namespace bw::test
