// Gathering a frame's camera, lights, fog and instances from a world.
#include "render/SceneView.h"

#include "platform/paths/PathFollower.h"
#include "platform/services/Camera.h"
#include "platform/services/Light.h"
#include "platform/services/MeshRenderer.h"
#include "platform/services/Quality.h"
#include "platform/services/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <map>
#include <numbers>

namespace bw::render {

namespace {

Color times(const Color& a, const Color& b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Color scaled(const Color& c, double s)
{
    return {c.r * s, c.g * s, c.b * s, c.a};
}

// A material's look: its colour, and its main texture (a flat-colour
// texture folds into the colour and draws untextured).
struct Look {
    Color color;
    TextureRef texture;
};

Look lookOf(const Material* material)
{
    if (material == nullptr) return {};
    Look look{material->color(), material->mainTexture()};
    if (look.texture && look.texture->color) {
        look.color = times(look.color, *look.texture->color);
        look.texture = nullptr;
    } else if (look.texture && look.texture->file.empty() && !look.texture->placeholder) {
        look.texture = nullptr;
    }
    return look;
}

constexpr double kStepsPerSecond = 1.8;
constexpr double kStepLift = 0.05;  // metres

// A figure walking its path rises a little with each step.
double walkLift(const GameObject& o, double time)
{
    const PathFollower* walk = o.getComponent<PathFollower>();
    if (walk == nullptr || !walk->enabled() || walk->finished() || walk->speed <= 0) return 0;
    return kStepLift * std::abs(std::sin(time * kStepsPerSecond * std::numbers::pi));
}

// Ground-like: wide and thin, seen from above.
bool flatShape(Shape shape, const Vec3& s)
{
    return shape == Shape::Plane || std::abs(s.y) * 20 < std::min(std::abs(s.x), std::abs(s.z));
}

// The six planes of the view's frustum (a x + b y + c z + d >= 0 inside), from
// its combined view-projection matrix.
std::array<std::array<double, 4>, 6> frustumPlanes(const Mat4& m)
{
    const auto row = [&](int r) { return std::array<double, 4>{m[r], m[4 + r], m[8 + r], m[12 + r]}; };
    const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    std::array<std::array<double, 4>, 6> planes{};
    for (int i = 0; i < 4; ++i) {
        planes[0][i] = r3[i] + r0[i];
        planes[1][i] = r3[i] - r0[i];
        planes[2][i] = r3[i] + r1[i];
        planes[3][i] = r3[i] - r1[i];
        planes[4][i] = r3[i] + r2[i];
        planes[5][i] = r3[i] - r2[i];
    }
    for (auto& p : planes) {
        const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (n > 0)
            for (double& c : p) c /= n;
    }
    return planes;
}

bool sphereVisible(const std::array<std::array<double, 4>, 6>& planes, const Vec3& c, double radius)
{
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
    return true;
}

const Light* sunOf(const World& world)
{
    const Light* best = nullptr;
    for (const Light* light : world.findObjectsOfType<Light>())
        if (light->enabled() && light->type == LightType::Directional && (best == nullptr || light->intensity > best->intensity))
            best = light;
    return best;
}

}  // namespace

Mat4 identityMatrix()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Mat4 multiply(const Mat4& a, const Mat4& b)
{
    Mat4 out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
    return out;
}

Mat4 lookAlong(const Vec3& eye, const Vec3& forward, const Vec3& up)
{
    const Vec3 f = forward.normalized();
    Vec3 r = up.cross(f).normalized();
    if (r.length() == 0) r = Vec3::right();
    const Vec3 u = f.cross(r);
    // Rows: right, up, -forward (GL looks down -z).
    const Vec3 rows[3] = {r, u, -f};
    Mat4 m = identityMatrix();
    for (int i = 0; i < 3; ++i) {
        m[0 * 4 + i] = static_cast<float>(rows[i].x);
        m[1 * 4 + i] = static_cast<float>(rows[i].y);
        m[2 * 4 + i] = static_cast<float>(rows[i].z);
        m[3 * 4 + i] = static_cast<float>(-rows[i].dot(eye));
    }
    return m;
}

Mat4 perspective(double fovYDegrees, double aspect, double n, double f)
{
    const double t = 1.0 / std::tan(fovYDegrees * std::numbers::pi / 360.0);
    Mat4 m{};
    m[0] = static_cast<float>(t / aspect);
    m[5] = static_cast<float>(t);
    m[10] = static_cast<float>((f + n) / (n - f));
    m[11] = -1;
    m[14] = static_cast<float>(2 * f * n / (n - f));
    return m;
}

Mat4 orthographic(double hw, double hh, double n, double f)
{
    Mat4 m = identityMatrix();
    m[0] = static_cast<float>(1 / hw);
    m[5] = static_cast<float>(1 / hh);
    m[10] = static_cast<float>(-2 / (f - n));
    m[14] = static_cast<float>(-(f + n) / (f - n));
    return m;
}

const Camera* liveCamera(const World& world)
{
    const Camera* live = nullptr;
    for (const Camera* camera : world.findObjectsOfType<Camera>())
        if (camera->enabled() && (live == nullptr || camera->enabledOrder() > live->enabledOrder())) live = camera;
    return live;
}

SceneView gatherScene(const World& world, double aspect)
{
    SceneView v;
    const Camera* camera = liveCamera(world);
    if (camera == nullptr) return v;
    v.hasCamera = true;
    const GameObject& eyeObject = camera->gameObject();
    const Quat eyeRotation = eyeObject.rotation();
    v.eye = eyeObject.position();
    v.forward = eyeRotation * Vec3::forward();
    v.view = lookAlong(v.eye, v.forward, eyeRotation * Vec3::up());
    const double nearPlane = camera->nearClipPlane > 0 ? camera->nearClipPlane : 0.01;
    const double farPlane = camera->farClipPlane > nearPlane ? camera->farClipPlane : nearPlane + 1;
    v.projection = perspective(camera->fieldOfView, aspect > 0 ? aspect : 1, nearPlane, farPlane);

    const RenderSettings* settings = world.system<RenderSettings>();
    v.sky = camera->backgroundColor;
    if (settings != nullptr) {
        if (const MaterialRef sky = settings->skybox()) v.sky = lookOf(sky.get()).color;
        v.ambient = scaled(settings->ambientSkyColor(), settings->ambientIntensity());
        v.fog = settings->fog();
        v.fogDensity = settings->fogDensity();
        v.fogColor = settings->fogColor();
    }
    if (const Light* sun = sunOf(world)) {
        v.sunOn = true;
        v.sunDirection = sun->gameObject().forward();
        v.sunColor = scaled(sun->color, sun->intensity);
        const Quality* q = world.system<Quality>();
        v.shadows = sun->shadows != LightShadows::None && (q == nullptr || q->preset().shadows);
    }

    const auto planes = frustumPlanes(multiply(v.projection, v.view));
    std::map<std::tuple<bool, int, const Texture*>, std::size_t> batchOf;
    for (const MeshRenderer* mesh : world.findObjectsOfType<MeshRenderer>()) {
        if (!mesh->enabled()) continue;
        const auto shape = parseShape(mesh->shape);
        if (!shape) continue;
        const GameObject& o = mesh->gameObject();
        const Vec3 scale = o.lossyScale();
        const Vec3 s{mesh->size.x * scale.x, mesh->size.y * scale.y, mesh->size.z * scale.z};
        const Vec3 p = o.transformPoint(mesh->open() ? mesh->center + mesh->openOffset : mesh->center) +
                       Vec3{0, walkLift(o, world.time().time()), 0};
        if (!sphereVisible(planes, p, 0.5 * s.length())) continue;

        const Look look = lookOf(mesh->material.get());
        const bool flat = flatShape(*shape, s);
        const auto key = std::make_tuple(flat, static_cast<int>(*shape), look.texture.get());
        auto [it, added] = batchOf.try_emplace(key, v.batches.size());
        if (added) v.batches.push_back({*shape, look.texture, flat, {}});

        const Quat rotation = o.rotation();
        const Vec3 axes[3] = {rotation * Vec3::right() * s.x, rotation * Vec3::up() * s.y, rotation * Vec3::forward() * s.z};
        MeshInstance inst{};
        for (int c = 0; c < 3; ++c) {
            inst.model[c * 4 + 0] = static_cast<float>(axes[c].x);
            inst.model[c * 4 + 1] = static_cast<float>(axes[c].y);
            inst.model[c * 4 + 2] = static_cast<float>(axes[c].z);
        }
        inst.model[12] = static_cast<float>(p.x);
        inst.model[13] = static_cast<float>(p.y);
        inst.model[14] = static_cast<float>(p.z);
        inst.model[15] = 1;
        const Color c = times(mesh->color, look.color);
        inst.color[0] = static_cast<float>(c.r);
        inst.color[1] = static_cast<float>(c.g);
        inst.color[2] = static_cast<float>(c.b);
        inst.color[3] = static_cast<float>(c.a);
        const double sv[3] = {s.x, s.y, s.z};
        for (int i = 0; i < 3; ++i) inst.normalFix[i] = sv[i] != 0 ? static_cast<float>(1 / (sv[i] * sv[i])) : 0.f;
        v.batches[it->second].instances.push_back(inst);
        ++v.instanceCount;
    }
    std::stable_partition(v.batches.begin(), v.batches.end(), [](const DrawBatch& b) { return !b.flat; });
    return v;
}

}  // namespace bw::render
