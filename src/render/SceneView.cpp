// Gathering a frame's camera, lights, fog and instances from a world.
#include "render/SceneView.h"

#include "platform/paths/PathFollower.h"
#include "platform/runtime/Log.h"
#include "platform/services/Animator.h"
#include "platform/services/Camera.h"
#include "platform/services/Light.h"
#include "platform/services/MeshRenderer.h"
#include "platform/services/Quality.h"
#include "platform/services/RenderSettings.h"
#include "platform/vehicle/RainDropEffect.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <set>

namespace bw::render {

namespace {

Color times(const Color& a, const Color& b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Alpha is left out of the scaling, so a light's or the ambient sky's intensity changes brightness
// only.
Color scaled(const Color& c, double s)
{
    return {c.r * s, c.g * s, c.b * s, c.a};
}

// A colour as the content writes it (sRGB, as a player picks it on screen),
// in the linear light the shaders add and multiply; alpha stays.
Color linear(const Color& c)
{
    return {linearFromSrgb(c.r), linearFromSrgb(c.g), linearFromSrgb(c.b), c.a};
}

// A material's look: its colour, and its main texture (a flat-colour
// texture folds into the colour and draws untextured).
struct Look {
    // Still sRGB, as the material holds it; callers pass it through linear() before it enters the
    // view.
    Color color;
    TextureRef texture;
};

// A null material gives a default Look with no texture. The texture left in the result becomes
// part of the batch keys, so folding flat colours away lets meshes of different plain colours
// share one instanced draw.
Look lookOf(const Material* material)
{
    if (material == nullptr) return {};
    Look look{material->color(), material->mainTexture()};
    if (look.texture && look.texture->color) {
        // The product is taken on the sRGB values, before any caller converts it; converting first
        // would give a different colour in general.
        look.color = times(look.color, *look.texture->color);
        look.texture = nullptr;
    } else if (look.texture && look.texture->file.empty() && !look.texture->placeholder) {
        // With no flat colour, no file and no placeholder there is no image to show, so the mesh
        // draws in its colour alone.
        look.texture = nullptr;
    }
    return look;
}

// The absolute sine in walkLift repeats every half turn, so time * 1.8 * pi gives 1.8 rises a
// second, each about 0.56 s long and peaking at kStepLift halfway.
constexpr double kStepsPerSecond = 1.8;
constexpr double kStepLift = 0.05;  // metres

// A figure walking its path rises a little with each step.
double walkLift(const GameObject& o, double time)
{
    const PathFollower* walk = o.getComponent<PathFollower>();
    // A figure that has stopped, arrived or was never on a path stays at its own height, instead
    // of bobbing in place.
    if (walk == nullptr || !walk->enabled() || walk->finished() || walk->speed <= 0) return 0;
    return kStepLift * std::abs(std::sin(time * kStepsPerSecond * std::numbers::pi));
}

// Ground-like: wide and thin, seen from above.
bool flatShape(Shape shape, const Vec3& s)
{
    // Absolute values keep mirrored (negative) scales from upsetting the test. A box 10 by 10 and
    // 0.4 high is flat, as 0.4 * 20 = 8 is below 10; at 0.5 high it is not, since the comparison
    // is strict. A plane counts as flat at any size.
    return shape == Shape::Plane || std::abs(s.y) * 20 < std::min(std::abs(s.x), std::abs(s.z));
}

// The six planes of the view's frustum (a x + b y + c z + d >= 0 inside), from
// its combined view-projection matrix.
std::array<std::array<double, 4>, 6> frustumPlanes(const Mat4& m)
{
    // The matrix is column-major, so the elements of row r lie four apart.
    const auto row = [&](int r) { return std::array<double, 4>{m[r], m[4 + r], m[8 + r], m[12 + r]}; };
    const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    std::array<std::array<double, 4>, 6> planes{};
    for (int i = 0; i < 4; ++i) {
        // A point is inside when -w <= x <= w in clip space, and the same for y and z. Written
        // with matrix rows, w + x >= 0 is row 3 plus row 0 and w - x >= 0 is row 3 minus row 0.
        // The planes come out as left, right, bottom, top, near, far.
        planes[0][i] = r3[i] + r0[i];
        planes[1][i] = r3[i] - r0[i];
        planes[2][i] = r3[i] + r1[i];
        planes[3][i] = r3[i] - r1[i];
        planes[4][i] = r3[i] + r2[i];
        planes[5][i] = r3[i] - r2[i];
    }
    for (auto& p : planes) {
        // With the normal at unit length, a plane's value at a point is a true distance, which
        // sphereVisible compares with a radius. A zero normal is left alone to avoid dividing by
        // zero.
        const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (n > 0)
            for (double& c : p) c /= n;
    }
    return planes;
}

// Needs the normalised planes of frustumPlanes. A sphere is rejected only when it lies wholly
// behind one plane: a centre 3 behind is out with radius 2 and kept with radius 3. Near the
// frustum's corners a sphere that is outside may still pass, which costs a draw but never loses a
// visible mesh.
bool sphereVisible(const std::array<std::array<double, 4>, 6>& planes, const Vec3& c, double radius)
{
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
    return true;
}

// The brightest enabled directional light, or null when there is none. On equal intensity the
// first one found stays, as the comparison is strict.
const Light* sunOf(const World& world)
{
    const Light* best = nullptr;
    for (const Light* light : world.findObjectsOfType<Light>())
        if (light->enabled() && light->type == LightType::Directional && (best == nullptr || light->intensity > best->intensity))
            best = light;
    return best;
}


// Double-precision affine transforms for a model's node chain, column-major.
struct Affine {
    // Starts as the identity, so trs only has to fill in the axes (columns 0 to 2) and the
    // translation (elements 12 to 14); the bottom row stays 0 0 0 1.
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// The result applies b first and then a, so a parent's transform goes on the left and the child's
// on the right.
Affine compose(const Affine& a, const Affine& b)
{
    Affine out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + r] * b.m[c * 4 + k];
            out.m[c * 4 + r] = sum;
        }
    return out;
}

// Scales first, then rotates, then translates: each column is one scaled axis turned by q, and the
// translation goes in untouched.
Affine trs(const Vec3& t, const Quat& q, const Vec3& s)
{
    Affine out;
    const Vec3 axes[3] = {q * Vec3{s.x, 0, 0}, q * Vec3{0, s.y, 0}, q * Vec3{0, 0, s.z}};
    for (int c = 0; c < 3; ++c) {
        out.m[c * 4 + 0] = axes[c].x;
        out.m[c * 4 + 1] = axes[c].y;
        out.m[c * 4 + 2] = axes[c].z;
    }
    out.m[12] = t.x;
    out.m[13] = t.y;
    out.m[14] = t.z;
    return out;
}

// The inverse of a translation, rotation and scale.
Affine inverseTrs(const models::Pose& p)
{
    // The conjugate undoes a rotation only when the quaternion has unit length.
    const Quat qi = p.rotation.conjugate();
    // An axis of zero scale cannot be inverted; 0 keeps it collapsed instead of bringing
    // infinities into the matrix.
    const Vec3 si{p.scale.x != 0 ? 1 / p.scale.x : 0, p.scale.y != 0 ? 1 / p.scale.y : 0, p.scale.z != 0 ? 1 / p.scale.z : 0};
    Affine r = trs({}, qi, Vec3::one());
    Affine s = trs({}, Quat::identity(), si);
    Affine t = trs(-p.translation, Quat::identity(), Vec3::one());
    // The steps are undone in the reverse of the order trs applies them: translation first, then
    // rotation, then scale.
    return compose(s, compose(r, t));
}

// Treats v as a point, so the translation is added; a direction would need it left out.
Vec3 apply(const Affine& a, const Vec3& v)
{
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12], a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13],
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14]};
}

// The length of column c, which is how much the transform stretches that axis, with the scales of
// all the nodes above included.
double axisLength(const Affine& a, int c)
{
    return std::sqrt(a.m[c * 4] * a.m[c * 4] + a.m[c * 4 + 1] * a.m[c * 4 + 1] + a.m[c * 4 + 2] * a.m[c * 4 + 2]);
}

// Each problem with a renderer's model is logged once.
void reportOnce(const std::string& message)
{
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard lock(mutex);
    // The whole text is the key, and insert reports whether it was new. Two objects with the same
    // missing model therefore get a line each, while one object does not repeat its line every
    // frame.
    if (told.insert(message).second) Log::get().error(message);
}

// Which of the renderer's material slots a model material shows, by its name.
enum class Place { Own, Paint, Flag, Pattern, Plate };

// The match is exact, case included. Any other name falls to Own, which keeps the model material's
// own colour and image.
Place placeOf(const std::string& name)
{
    if (name == "Paint") return Place::Paint;
    if (name == "Flag") return Place::Flag;
    if (name == "Pattern") return Place::Pattern;
    if (name == "Plate") return Place::Plate;
    return Place::Own;
}

// A decoration slot's file texture; the flag has two spellings among the scripts.
TextureRef slotTexture(const Material* material, Place place)
{
    if (material == nullptr) return nullptr;
    // A slot holding a texture without a file counts as empty, so callers only have to test for
    // null.
    const auto file = [&](std::string_view slot) -> TextureRef {
        TextureRef t = material->texture(slot);
        return t && !t->file.empty() ? t : nullptr;
    };
    switch (place) {
    case Place::Flag: {
        TextureRef t = file("_FlagTexture");
        return t ? t : file("_FlagTex");
    }
    case Place::Pattern: return file("_PatternTex");
    case Place::Plate: return file("_NumberPlateTex");
    default: return nullptr;
    }
}

// The place a decoration image is made for, by its file's name. The garage's
// pickers put flags and patterns in a material's main slot; such an image is
// drawn at its own place and the body keeps its paint colour.
Place imagePlace(const TextureRef& texture)
{
    if (!texture) return Place::Own;
    const std::string_view name = texture->name;
    if (name.starts_with("Flag_")) return Place::Flag;
    if (name.starts_with("Pattern_")) return Place::Pattern;
    if (name.starts_with("Plate_")) return Place::Plate;
    return Place::Own;
}

// Identifies one instanced draw of a model's primitive. The material needs no field, since model,
// mesh and primitive settle it; the texture does, because each renderer can bring its own.
// Pointers are compared by identity, not by content.
struct ModelKey {
    bool flat;
    const models::Model* model;
    int mesh, primitive;
    const Texture* texture;
    auto operator<=>(const ModelKey&) const = default;
};

// The clip the renderer's model plays now and how far into it: a clip named
// by a parameter of the object's (or its parent's) animator that is on, the
// one switched on last; else "Walk" while the object walks its path; else
// the renderer's own clip from the start of the scene.
const models::Animation* playing(const models::Model& model, const MeshRenderer& mesh, double now, double& at)
{
    const GameObject& o = mesh.gameObject();
    if (model.animations.empty()) return nullptr;
    // The parent is asked only when the object has no animator of its own; a disabled one on the
    // object still keeps the parent's from being used.
    const Animator* animator = o.getComponent<Animator>();
    if (animator == nullptr)
        if (const GameObject* parent = o.parent().tryGet()) animator = parent->getComponent<Animator>();
    const models::Animation* best = nullptr;
    double since = -1;
    if (animator != nullptr && animator->enabled())
        for (const models::Animation& a : model.animations) {
            if (!animator->hasParameter(a.name)) continue;
            const double t = animator->onSince(a.name);
            // A negative time is passed over as not on. With >=, two clips switched on at the same
            // moment resolve to the later one in the model's list.
            if (t >= 0 && t >= since) {
                best = &a;
                since = t;
            }
        }
    if (best != nullptr) {
        // Counted from the switch-on: a parameter turned on at 12 s and seen at 15 s puts the clip
        // 3 s in.
        at = now - since;
        return best;
    }
    const PathFollower* walk = o.getComponent<PathFollower>();
    if (walk != nullptr && walk->enabled() && !walk->finished() && walk->speed > 0)
        if (const models::Animation* a = model.findAnimation("Walk")) {
            at = now;
            return a;
        }
    if (!mesh.clip.empty())
        if (const models::Animation* a = model.findAnimation(mesh.clip)) {
            // A looping clip runs on the world's clock, while one that does not loop is held at
            // its last moment.
            at = a->loop ? now : a->duration;
            return a;
        }
    return nullptr;
}

// Adds the visible primitives of one renderer's model to v. It poses the nodes, walks down from
// the roots or the named node with a stack of world transforms, picks each primitive's colour and
// texture from the model's material or the renderer's, and files it under its ModelKey. batchOf
// must be the same map for the whole frame, as it holds indices into v.batches.
void gatherModel(const World& world, const MeshRenderer& mesh, const std::array<std::array<double, 4>, 6>& planes,
                 SceneView& v, std::map<ModelKey, std::size_t>& batchOf)
{
    const Assets* assets = world.system<Assets>();
    const GameObject& o = mesh.gameObject();
    models::ModelRef model;
    try {
        model = modelLibrary(assets != nullptr ? assets->contentDir() : std::filesystem::path("content")).get(mesh.model);
    } catch (const models::ModelError& e) {
        reportOnce(fmt::format("MeshRenderer on '{}': {}", o.path(), e.what()));
        return;
    }
    // Stays -1 when no node is named, which means the whole model is drawn from its roots.
    int start = -1;
    if (!mesh.node.empty()) {
        start = model->findNode(mesh.node);
        if (start < 0) {
            reportOnce(fmt::format("MeshRenderer on '{}': {} has no node '{}'", o.path(), mesh.model, mesh.node));
            return;
        }
    }
    // One local pose per node, indexed like model->nodes. This is a working copy that the clip
    // overwrites, so renderers sharing the model can be at different moments.
    std::vector<models::Pose> poses = model->restPoses();
    const double now = world.time().time();
    double at = 0;
    if (const models::Animation* clip = playing(*model, mesh, now, at)) model->applyAnimation(*clip, at, poses);

    const Vec3 offset = mesh.open() ? mesh.center + mesh.openOffset : mesh.center;
    // The offset is applied inside the object's own space, so it turns and scales with the object.
    Affine root = compose(trs(o.position(), o.rotation(), o.lossyScale()), trs(offset, Quat::identity(), Vec3::one()));
    const Look look = lookOf(mesh.material.get());
    const Place mainPlace = imagePlace(look.texture);

    std::vector<std::pair<int, Affine>> todo;
    if (start >= 0) {
        const models::Node& n = model->nodes[start];
        const models::Pose rest{n.translation, n.rotation, n.scale};
        const models::Pose& now_ = poses[start];
        // A single named node is drawn as if its rest pose were the object's origin, so only its
        // movement away from rest shows. Without rotation or scale, a rest translation of (2, 0,
        // 0) and a current one of (2, 1, 0) move it by (0, 1, 0).
        todo.emplace_back(start, compose(root, compose(inverseTrs(rest), trs(now_.translation, now_.rotation, now_.scale))));
    } else {
        for (int r : model->roots) {
            const models::Pose& p = poses[r];
            todo.emplace_back(r, compose(root, trs(p.translation, p.rotation, p.scale)));
        }
    }
    while (!todo.empty()) {
        // Taken by value, because the pop and the pushes below would leave a reference into the
        // vector dangling.
        const auto [index, world_] = todo.back();
        todo.pop_back();
        const models::Node& node = model->nodes[index];
        // Children are queued before the mesh test, so a node that only groups others still passes
        // its transform down.
        for (int c : node.children) {
            const models::Pose& p = poses[c];
            todo.emplace_back(c, compose(world_, trs(p.translation, p.rotation, p.scale)));
        }
        if (node.mesh < 0) continue;
        // The largest of the three stretches keeps the bounding sphere around the primitive when
        // the scale is uneven.
        const double scale = std::max({axisLength(world_, 0), axisLength(world_, 1), axisLength(world_, 2)});
        const auto& prims = model->meshes[node.mesh].primitives;
        for (std::size_t k = 0; k < prims.size(); ++k) {
            const models::Primitive& prim = prims[k];
            const Vec3 centre = apply(world_, (prim.boundsMin + prim.boundsMax) * 0.5);
            const Vec3 extent = prim.boundsMax - prim.boundsMin;
            // The radius is half the diagonal of the bounds: an extent of (2, 2, 1) has length 3,
            // so 1.5, and 3 at a scale of 2.
            if (!sphereVisible(planes, centre, 0.5 * extent.length() * scale)) continue;
            const models::Material* mat = prim.material >= 0 ? &model->materials[prim.material] : nullptr;
            const Place place = mat != nullptr ? placeOf(mat->name) : Place::Own;
            // The model's base colour goes in as linear light already, so it skips linear(),
            // unlike the renderer's and its material's colours.
            Color color = mat != nullptr ? Color{mat->baseColor[0], mat->baseColor[1], mat->baseColor[2], mat->baseColor[3]}
                                         : Color{1, 1, 1, 1};
            TextureRef texture;
            if (place == Place::Paint) {
                // Paint ignores the model's base colour: the body takes the renderer's colour
                // times its material's.
                color = times(linear(mesh.color), linear(look.color));
                // A flag, pattern or plate image in the main slot must not be spread over the
                // body; it is picked up below by the part of its own place.
                if (mainPlace == Place::Own) texture = look.texture;
            } else if (place != Place::Own) {
                // An image of this place in the main slot wins over the one in the decoration
                // slot.
                texture = mainPlace == place ? look.texture : slotTexture(mesh.material.get(), place);
                // A flag or a pattern shows only once one is chosen; a plate keeps its blank colour.
                if (!texture && place != Place::Plate) continue;
                // White leaves the image's own colours unchanged when the two are multiplied.
                if (texture) color = Color{1, 1, 1, 1};
            }
            const bool flat = extent.y * 20 < std::min(extent.x, extent.z);
            const ModelKey key{flat, model.get(), node.mesh, static_cast<int>(k), texture.get()};
            // The size is the index the new batch will get, so the push_back below must follow at
            // once. Indices are kept rather than pointers because the vector moves its elements as
            // it grows.
            auto [it, added] = batchOf.try_emplace(key, v.batches.size());
            if (added) {
                DrawBatch b;
                b.texture = texture;
                b.flat = flat;
                b.model = model.get();
                b.mesh = node.mesh;
                b.primitive = static_cast<int>(k);
                // The model's own image is used only when no texture was chosen and the material
                // is not one of the named places; -1 means none.
                b.image = texture ? -1 : (mat != nullptr && place == Place::Own ? mat->image : -1);
                b.flipV = static_cast<bool>(texture);
                b.blend = mat != nullptr && mat->blend;
                if (mat != nullptr) {
                    // The floor keeps the fourth power below away from zero, where the shininess
                    // division would blow up.
                    const double rough = std::clamp<double>(mat->roughness, 0.04, 1.0);
                    // Rises with metallic and falls with the square of smoothness lost: at
                    // roughness 0.5 it is 0.04 * 0.25 * 1.5 = 0.015 for metallic 0 and 0.375 for
                    // metallic 1.
                    b.specular = static_cast<float>((0.04 + 0.96 * mat->metallic) * (1 - rough) * (1 - rough) * 1.5);
                    // Roughness 0.5 gives 2 / 0.0625 - 2 = 30. Roughness 1 gives 0 and is raised
                    // to 2; very smooth materials stop at 256.
                    b.shininess = static_cast<float>(std::clamp(2 / (rough * rough * rough * rough) - 2, 2.0, 256.0));
                    for (int c = 0; c < 3; ++c) b.emissive[c] = mat->emissive[c];
                }
                v.batches.push_back(std::move(b));
            }
            MeshInstance inst{};
            for (int i = 0; i < 16; ++i) inst.model[i] = static_cast<float>(world_.m[i]);
            inst.color[0] = static_cast<float>(color.r);
            inst.color[1] = static_cast<float>(color.g);
            inst.color[2] = static_cast<float>(color.b);
            inst.color[3] = static_cast<float>(color.a);
            inst.normalFix[0] = inst.normalFix[1] = inst.normalFix[2] = 1;
            v.batches[it->second].instances.push_back(inst);
            ++v.instanceCount;
        }
    }
}

}  // namespace

// The straight piece near black also takes any negative input, so pow never sees a negative base
// there. Nothing is clamped, so values above 1 stay above 1. An input of 0.5 gives about 0.214.
double linearFromSrgb(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Clamps first, so light brighter than 1 ends as full white; within 0 to 1 it undoes
// linearFromSrgb, 0.214 going back to about 0.5.
double srgbFromLinear(double v)
{
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

models::ModelLibrary& modelLibrary(const std::filesystem::path& contentDir)
{
    static std::mutex mutex;
    // Keyed by the path as it is written, so two spellings of one folder get two libraries. The
    // static map keeps each library for the rest of the process, which is what lets the function
    // hand out a reference; the lock covers finding and creating it, not its later use.
    static std::map<std::filesystem::path, std::unique_ptr<models::ModelLibrary>> libraries;
    std::lock_guard lock(mutex);
    auto& library = libraries[contentDir];
    if (!library) library = std::make_unique<models::ModelLibrary>(contentDir);
    return *library;
}

Mat4 identityMatrix()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The product applies b first and then a: multiply(projection, view) takes a world point to eye
// space and then to clip space.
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
    // Looking straight along up leaves no sideways direction, so the world's right is taken and u
    // still comes out as a usable axis.
    if (r.length() == 0) r = Vec3::right();
    const Vec3 u = f.cross(r);
    // Rows: right, up, -forward (GL looks down -z).
    const Vec3 rows[3] = {r, u, -f};
    Mat4 m = identityMatrix();
    for (int i = 0; i < 3; ++i) {
        m[0 * 4 + i] = static_cast<float>(rows[i].x);
        m[1 * 4 + i] = static_cast<float>(rows[i].y);
        m[2 * 4 + i] = static_cast<float>(rows[i].z);
        // Minus each row's dot product with the eye moves the eye to the origin; a point 5 ahead
        // of it then lands at z = -5.
        m[3 * 4 + i] = static_cast<float>(-rows[i].dot(eye));
    }
    return m;
}

// Needs an aspect other than zero and planes that differ, which gatherScene sees to for the
// camera. Depth n maps to -1 and f to +1 after the divide by w.
Mat4 perspective(double fovYDegrees, double aspect, double n, double f)
{
    // Dividing by 360 rather than 180 halves the angle as it turns degrees into radians: 60
    // degrees gives 1 / tan(30 degrees), about 1.73.
    const double t = 1.0 / std::tan(fovYDegrees * std::numbers::pi / 360.0);
    Mat4 m{};
    m[0] = static_cast<float>(t / aspect);
    m[5] = static_cast<float>(t);
    m[10] = static_cast<float>((f + n) / (n - f));
    // Makes w the distance ahead of the eye, -z, so the divide shrinks what is far away.
    m[11] = -1;
    m[14] = static_cast<float>(2 * f * n / (n - f));
    return m;
}

// No perspective divide: w stays 1, and depth n still maps to -1 and f to +1. The half sizes must
// not be zero and the planes must differ.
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

// The camera comes first, because its matrices give the planes that cull the point lights and
// meshes. Meshes then go into batches through two index maps, and only at the end are the batches
// put in drawing order.
SceneView gatherScene(const World& world, double aspect)
{
    SceneView v;
    const Camera* camera = liveCamera(world);
    // The caller gets the defaults, with hasCamera false and no batches.
    if (camera == nullptr) return v;
    v.hasCamera = true;
    const GameObject& eyeObject = camera->gameObject();
    if (const RainDropEffect* rain = eyeObject.getComponent<RainDropEffect>(); rain != nullptr && rain->isActiveAndEnabled())
        for (const RainDropEffect::Drop& d : rain->drops()) {
            // The last fifth of a drop's life fades it away.
            const double left = d.life > 0 ? std::clamp((d.life - d.age) / (0.2 * d.life), 0.0, 1.0) : 0.0;
            // A drop with a life of 5 s at age 4.5 has 0.5 of its last second left, so a strength
            // of 0.8 gives an opacity of 0.4.
            const double opacity = rain->strength() * left;
            if (opacity > 0) v.lensDrops.push_back({d.x, d.y, d.radius, opacity});
        }
    const Quat eyeRotation = eyeObject.rotation();
    v.eye = eyeObject.position();
    v.forward = eyeRotation * Vec3::forward();
    v.up = eyeRotation * Vec3::up();
    v.view = lookAlong(v.eye, v.forward, v.up);
    // The projection needs a near plane above zero and a far plane beyond it, so unusable camera
    // values are replaced here.
    const double nearPlane = camera->nearClipPlane > 0 ? camera->nearClipPlane : 0.01;
    const double farPlane = camera->farClipPlane > nearPlane ? camera->farClipPlane : nearPlane + 1;
    v.projection = perspective(camera->fieldOfView, aspect > 0 ? aspect : 1, nearPlane, farPlane);
    v.fovY = camera->fieldOfView;
    v.aspect = aspect > 0 ? aspect : 1;
    v.nearPlane = nearPlane;
    v.farPlane = farPlane;

    const RenderSettings* settings = world.system<RenderSettings>();
    // Set before the settings are read, so it remains when there are none or they hold no skybox.
    v.sky = linear(camera->backgroundColor);
    if (settings != nullptr) {
        if (const MaterialRef sky = settings->skybox()) v.sky = linear(lookOf(sky.get()).color);
        v.ambient = scaled(linear(settings->ambientSkyColor()), settings->ambientIntensity());
        v.fog = settings->fog();
        v.fogDensity = settings->fogDensity();
        v.fogColor = linear(settings->fogColor());
    }
    if (const Light* sun = sunOf(world)) {
        v.sunOn = true;
        v.sunDirection = sun->gameObject().forward();
        v.sunColor = scaled(linear(sun->color), sun->intensity);
        const Quality* q = world.system<Quality>();
        // A world without a Quality service counts as allowing shadows.
        v.shadows = sun->shadows != LightShadows::None && (q == nullptr || q->preset().shadows);
    }

    const auto planes = frustumPlanes(multiply(v.projection, v.view));
    // Only lights whose reach the camera sees: each one costs every pixel.
    for (const Light* light : world.findObjectsOfType<Light>())
        if (light->enabled() && light->type != LightType::Directional && light->intensity > 0 && light->range > 0 &&
            sphereVisible(planes, light->gameObject().position(), light->range))
            v.pointLights.push_back({light->gameObject().position(), scaled(linear(light->color), light->intensity), light->range});
    // Sorted by distance to the edge of each light's reach, negative when the eye is inside it. A
    // light 12 away with range 10 (2) comes before one 5 away with range 1 (4). The cut to
    // kMaxPointLights must follow the sort, so that it drops the farthest.
    std::stable_sort(v.pointLights.begin(), v.pointLights.end(), [&](const auto& a, const auto& b) {
        return distance(a.position, v.eye) - a.range < distance(b.position, v.eye) - b.range;
    });
    if (v.pointLights.size() > SceneView::kMaxPointLights) v.pointLights.resize(SceneView::kMaxPointLights);

    // Both maps hold indices into the same v.batches, so they are good only until the partitions
    // at the end move the batches.
    std::map<std::tuple<bool, int, const Texture*>, std::size_t> batchOf;
    std::map<ModelKey, std::size_t> modelBatchOf;
    for (const MeshRenderer* mesh : world.findObjectsOfType<MeshRenderer>()) {
        if (!mesh->enabled()) continue;
        if (!mesh->model.empty()) {
            gatherModel(world, *mesh, planes, v, modelBatchOf);
            continue;
        }
        const auto shape = parseShape(mesh->shape);
        if (!shape) continue;
        const GameObject& o = mesh->gameObject();
        const Vec3 scale = o.lossyScale();
        const Vec3 s{mesh->size.x * scale.x, mesh->size.y * scale.y, mesh->size.z * scale.z};
        // The lift is added after the transform, so it is straight up in the world and in metres,
        // whatever the object's rotation or scale.
        const Vec3 p = o.transformPoint(mesh->open() ? mesh->center + mesh->openOffset : mesh->center) +
                       Vec3{0, walkLift(o, world.time().time()), 0};
        if (!sphereVisible(planes, p, 0.5 * s.length())) continue;

        const Look look = lookOf(mesh->material.get());
        const bool flat = flatShape(*shape, s);
        const auto key = std::make_tuple(flat, static_cast<int>(*shape), look.texture.get());
        auto [it, added] = batchOf.try_emplace(key, v.batches.size());
        if (added) {
            DrawBatch b;
            b.shape = *shape;
            b.texture = look.texture;
            b.flat = flat;
            v.batches.push_back(std::move(b));
        }

        const Quat rotation = o.rotation();
        // The columns of the model matrix: each axis turned by the object and stretched to the
        // mesh's full size.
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
        const Color c = times(linear(mesh->color), linear(look.color));
        inst.color[0] = static_cast<float>(c.r);
        inst.color[1] = static_cast<float>(c.g);
        inst.color[2] = static_cast<float>(c.b);
        inst.color[3] = static_cast<float>(c.a);
        const double sv[3] = {s.x, s.y, s.z};
        // A scale of 2 stretches the normal by 2, and the factor 0.25 brings that to 0.5, the
        // inverse scale a normal needs. A zero axis gets 0 to avoid the division.
        for (int i = 0; i < 3; ++i) inst.normalFix[i] = sv[i] != 0 ? static_cast<float>(1 / (sv[i] * sv[i])) : 0.f;
        v.batches[it->second].instances.push_back(inst);
        ++v.instanceCount;
    }
    // The passes are stable and build on each other: this one puts the standing batches first, the
    // next sorts the remainder from flatStart, and the last sends the blended ones to the end. The
    // order becomes standing, flat models, flat shapes, see-through.
    std::stable_partition(v.batches.begin(), v.batches.end(), [](const DrawBatch& b) { return !b.flat && !b.blend; });
    // Among the flat ones, the models (roads, pavements) before the plain
    // ground they lie on, which then fails the depth test where they cover it.
    const auto flatStart = std::find_if(v.batches.begin(), v.batches.end(), [](const DrawBatch& b) { return b.flat || b.blend; });
    std::stable_partition(flatStart, v.batches.end(), [](const DrawBatch& b) { return b.flat && !b.blend && b.model != nullptr; });
    std::stable_partition(v.batches.begin(), v.batches.end(), [](const DrawBatch& b) { return !b.blend; });
    return v;
}

}  // namespace bw::render
