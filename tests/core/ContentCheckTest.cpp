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

#include <cmath>
#include <optional>

namespace bw::test {
namespace {

// A quiet game session on the shipped content, on a save of its own.
struct ContentSession {
    static AppOptions optionsFor(const ScratchDir& saves)
    {
        Log::get().setEcho(false);
        AppOptions options;
        options.saveDir = saves.path();
        options.memoryMB = 4096;
        options.contentDir = contentDir();
        return options;
    }
    ScratchDir saves;
    GameSession session{optionsFor(saves)};
};

TEST(ContentCheck, EveryBuildSceneHoldsWhatItsScriptsIndex)
{
    ContentSession content;
    GameSession& session = content.session;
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
    ContentSession content;
    GameSession& session = content.session;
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

// The first solid thing a ray meets through the triangles of a body drawn
// from a model: its distance and material, or none within reach.
struct Hit {
    double distance = 0;
    std::string material;
};
std::optional<Hit> firstSolid(const MeshRenderer& mesh, const models::Model& model, Vec3 from, Vec3 along, double reach)
{
    const int node = model.findNode(mesh.node);
    if (node < 0 || model.nodes[node].mesh < 0) return std::nullopt;
    std::optional<Hit> best;
    const GameObject& o = mesh.gameObject();
    for (const models::Primitive& p : model.meshes[model.nodes[node].mesh].primitives) {
        const models::Material& m = model.materials[p.material];
        if (m.blend) continue;  // see-through
        const auto at = [&](unsigned i) {
            const float* v = p.vertices[i].position;
            return o.transformPoint(mesh.center + Vec3{v[0], v[1], v[2]});
        };
        for (std::size_t k = 0; k + 2 < p.indices.size(); k += 3) {
            // Moller-Trumbore.
            const Vec3 a = at(p.indices[k]), e1 = at(p.indices[k + 1]) - a, e2 = at(p.indices[k + 2]) - a;
            const Vec3 q = along.cross(e2);
            const double det = e1.dot(q);
            if (std::abs(det) < 1e-12) continue;
            const Vec3 s = from - a;
            const double u = s.dot(q) / det;
            const Vec3 r = s.cross(e1);
            const double v = along.dot(r) / det, t = e2.dot(r) / det;
            if (u < 0 || v < 0 || u + v > 1 || t <= 0 || t > reach) continue;
            if (!best || t < best->distance) best = Hit{t, m.name};
        }
    }
    return best;
}

// Each vehicle's driver looks out: from the eyes the view ahead meets nothing
// solid of the bus's body (only its windscreen) for the bus's length, so the
// driver view does not start inside the body, its roof or its dashboard.
TEST(ContentCheck, EveryDriverLooksOutThroughTheWindscreen)
{
    ContentSession content;
    GameSession& session = content.session;
    models::ModelLibrary library(contentDir());
    SceneManager& scenes = SceneManager::of(session.world());
    int looked = 0;
    for (const std::string& name : scenes.buildScenes()) {
        scenes.loadNow(name);
        for (const VehicleController* v : session.world().findObjectsOfType<VehicleController>(true)) {
            const GameObject* eyes = v->driverEyes.tryGet();
            if (eyes == nullptr) continue;  // EveryModelASceneNamesHoldsItsNodes reports it
            for (const MeshRenderer* body : v->gameObject().getComponentsInChildren<MeshRenderer>(true)) {
                if (body->node != "Body" || body->model.empty()) continue;
                ++looked;
                const std::optional<Hit> hit = firstSolid(*body, *library.get(body->model), eyes->position(), eyes->forward(), 12);
                if (hit)
                    ADD_FAILURE() << name << ": from the driver's eyes of '" << v->gameObject().path() << "' the view meets "
                                  << hit->material << " of " << body->model << " " << hit->distance << " m ahead";
            }
        }
    }
    EXPECT_GE(looked, 4) << "the city's three buses and the mini bus";
}

}  // namespace
}  // namespace bw::test
