// Reading .glb files with tinygltf into the game's model form, and sampling
// their animations.
#include "platform/models/Model.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bw::models {

namespace {

// Throws a ModelError that starts with the file's shown name, the type ModelLibrary::get catches
// to remember a failure. As it never returns, code after a failed check can rely on the checked
// value, as the attribute lookup in readPrimitive does when it dereferences its iterator.
[[noreturn]] void fail(const std::string& file, const std::string& what)
{
    throw ModelError(file + ": " + what);
}

// The elements of an accessor as floats, `width` per element.
std::vector<float> readFloats(const tinygltf::Model& m, int index, int width, const std::string& file, const char* what)
{
    // The index comes straight from the file and may be negative or too large, so it is checked
    // before use.
    if (index < 0 || index >= static_cast<int>(m.accessors.size()))
        fail(file, std::string(what) + " names an accessor that does not exist");
    const tinygltf::Accessor& a = m.accessors[index];
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
        fail(file, std::string(what) + " is not stored as floats");
    if (tinygltf::GetNumComponentsInType(a.type) != width)
        fail(file, std::string(what) + " has " + std::to_string(tinygltf::GetNumComponentsInType(a.type)) +
                       " components, not " + std::to_string(width));
    // An accessor without a buffer view is refused here, as there are no stored bytes to copy.
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size()))
        fail(file, std::string(what) + " has no buffer view");
    const tinygltf::BufferView& v = m.bufferViews[a.bufferView];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) fail(file, std::string(what) + " has no buffer");
    const auto& data = m.buffers[v.buffer].data;
    // A stride of 0 means the elements are tightly packed, so three floats per element give 12
    // bytes. Interleaved data names its own stride, such as 32 for position, normal and uv
    // together.
    const std::size_t stride = v.byteStride ? v.byteStride : sizeof(float) * width;
    const std::size_t start = v.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a full stride. Four elements of 3 floats at
    // stride 32 from byte 12 need 12 + 96 + 12 = 120 bytes. The count test comes first because
    // count - 1 would wrap round for an empty accessor.
    if (a.count > 0 && start + stride * (a.count - 1) + sizeof(float) * width > data.size())
        fail(file, std::string(what) + " reaches past the end of its buffer");
    std::vector<float> out(a.count * width);
    // Copies element by element to drop the stride, so the result is packed and element i starts
    // at i * width. memcpy is used because the byte buffer promises no alignment for floats.
    for (std::size_t i = 0; i < a.count; ++i) std::memcpy(&out[i * width], &data[start + i * stride], sizeof(float) * width);
    return out;
}

// Widens indices of 1, 2 or 4 bytes to unsigned, so later code handles one type. Whether they
// point at real vertices is checked by readPrimitive, which knows the vertex count.
std::vector<unsigned> readIndices(const tinygltf::Model& m, int index, const std::string& file)
{
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) fail(file, "a primitive's indices do not exist");
    const tinygltf::Accessor& a = m.accessors[index];
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) fail(file, "indices without a buffer view");
    const tinygltf::BufferView& v = m.bufferViews[a.bufferView];
    const auto& data = m.buffers.at(v.buffer).data;
    const int size = tinygltf::GetComponentSizeInBytes(a.componentType);
    if (size != 1 && size != 2 && size != 4) fail(file, "indices of an unknown type");
    const std::size_t stride = v.byteStride ? v.byteStride : size;
    const std::size_t start = v.byteOffset + a.byteOffset;
    // The same end-of-buffer rule as in readFloats, with the index size as the element: three
    // 2-byte indices from byte 0 need 4 + 2 = 6 bytes.
    if (a.count > 0 && start + stride * (a.count - 1) + size > data.size()) fail(file, "indices reach past the end of their buffer");
    std::vector<unsigned> out(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = &data[start + i * stride];
        if (size == 1) out[i] = p[0];
        else if (size == 2) { std::uint16_t s; std::memcpy(&s, p, 2); out[i] = s; }
        else { std::uint32_t s; std::memcpy(&s, p, 4); out[i] = s; }
    }
    return out;
}

// Turns one glTF primitive into vertices, a triangle index list and bounds. Position, normal and
// uv are all required. The material number is passed on unchecked; loadModel compares it with the
// material list afterwards.
Primitive readPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& p, const std::string& file, const std::string& mesh)
{
    const std::string where = "mesh '" + mesh + "'";
    if (p.mode != TINYGLTF_MODE_TRIANGLES) fail(file, where + " has a primitive that is not triangles");
    const auto attr = [&](const char* name) {
        const auto it = p.attributes.find(name);
        if (it == p.attributes.end()) fail(file, where + " has a primitive without " + name);
        return it->second;
    };
    const std::vector<float> pos = readFloats(m, attr("POSITION"), 3, file, "POSITION");
    const std::vector<float> nor = readFloats(m, attr("NORMAL"), 3, file, "NORMAL");
    const std::vector<float> uv = readFloats(m, attr("TEXCOORD_0"), 2, file, "TEXCOORD_0");
    const std::size_t count = pos.size() / 3;
    // The three arrays are read side by side by vertex number below, so a shorter one would be
    // read past its end.
    if (nor.size() / 3 != count || uv.size() / 2 != count)
        fail(file, where + " has attributes of different lengths");
    Primitive out;
    out.material = p.material;
    out.vertices.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        Vertex& v = out.vertices[i];
        std::copy_n(&pos[i * 3], 3, v.position);
        std::copy_n(&nor[i * 3], 3, v.normal);
        std::copy_n(&uv[i * 2], 2, v.uv);
    }
    if (p.indices >= 0) {
        out.indices = readIndices(m, p.indices, file);
    } else {
        // Without indices the vertices are already in triangle order, so they are numbered 0, 1, 2
        // and so on: 6 vertices make 2 triangles. This way an index list exists in both cases and
        // triangleCount can rely on it.
        out.indices.resize(count);
        for (std::size_t i = 0; i < count; ++i) out.indices[i] = static_cast<unsigned>(i);
    }
    if (out.indices.size() % 3 != 0) fail(file, where + " has a primitive whose index count is not a multiple of 3");
    // After this check an index can be used on the vertices without a further test.
    for (unsigned i : out.indices)
        if (i >= count) fail(file, where + " has an index past its vertices");
    if (count > 0) {
        // The box starts at the first vertex rather than at zero, which would wrongly pull the
        // origin into a mesh lying away from it. It covers every vertex, used by an index or not,
        // and is left at its defaults when there are none.
        Vec3 lo{pos[0], pos[1], pos[2]}, hi = lo;
        for (std::size_t i = 0; i < count; ++i) {
            lo = {std::min<double>(lo.x, pos[i * 3]), std::min<double>(lo.y, pos[i * 3 + 1]), std::min<double>(lo.z, pos[i * 3 + 2])};
            hi = {std::max<double>(hi.x, pos[i * 3]), std::max<double>(hi.y, pos[i * 3 + 1]), std::max<double>(hi.z, pos[i * 3 + 2])};
        }
        out.boundsMin = lo;
        out.boundsMax = hi;
    }
    return out;
}

Vec3 lerp(const Vec3& a, const Vec3& b, double t) { return a + (b - a) * t; }

// Turns from a to b at an even rate, for unit quaternions. a is taken by value because its sign
// may be flipped.
Quat slerp(Quat a, const Quat& b, double t)
{
    double d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, but a negative dot product means the way between them is the
    // long one. Negating one end takes the short way: from (0, 0, 0, 1) to (0, 0, 0, -1) becomes
    // no turn at all.
    if (d < 0) {
        a = {-a.x, -a.y, -a.z, -a.w};
        d = -d;
    }
    // For nearly equal rotations sin(th) is close to 0 and dividing by it would lose precision or
    // fail, so a straight blend, normalized again, stands in. It also keeps a dot product rounded
    // to just above 1 away from acos, which would return NaN.
    if (d > 0.9995)
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.normalized();
    const double th = std::acos(d), s = std::sin(th);
    const double wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

}  // namespace

// Returns the first node with exactly this name, or -1; later nodes of the same name are not
// reachable this way.
int Model::findNode(std::string_view name) const
{
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer leads into the model's own animations, so it is good only while the model lives and
// that vector is unchanged. Null when no name matches.
const Animation* Model::findAnimation(std::string_view name) const
{
    for (const Animation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Counts triangles as placed, not as stored: a mesh of 100 triangles used by 3 nodes adds 300, and
// a mesh that no node uses adds nothing.
std::size_t Model::triangleCount() const
{
    std::size_t n = 0;
    for (const Node& node : nodes)
        if (node.mesh >= 0)
            for (const Primitive& p : meshes[node.mesh].primitives) n += p.indices.size() / 3;
    return n;
}

// One pose per node, in node order. This is the layout applyAnimation expects, since it indexes
// poses by node number.
std::vector<Pose> Model::restPoses() const
{
    std::vector<Pose> poses(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) poses[i] = {nodes[i].translation, nodes[i].rotation, nodes[i].scale};
    return poses;
}

// Overwrites only the parts of a pose that the animation has channels for; the rest keeps what the
// caller put there, so a caller normally starts from restPoses. poses must have an entry for each
// node a channel names. If two channels move the same part of a node, the later one wins.
void Model::applyAnimation(const Animation& animation, double time, std::vector<Pose>& poses) const
{
    // With a duration of 2, time 5 plays as 1 and time 2 starts again at 0. Negative times are
    // raised to 0 first, because fmod keeps the sign. The duration test avoids fmod by zero, which
    // gives NaN.
    if (animation.loop && animation.duration > 0) time = std::fmod(std::max(time, 0.0), animation.duration);
    for (const Channel& c : animation.channels) {
        if (c.times.empty()) continue;
        // k becomes the last key at or before the time, or 0 before the first. With keys at 0, 1
        // and 3, time 2 gives k = 1, next = 2 and t = 0.5. Past the last key next equals k and t
        // stays 0, so the final value is held.
        std::size_t k = 0;
        while (k + 1 < c.times.size() && c.times[k + 1] <= time) ++k;
        const std::size_t next = std::min(k + 1, c.times.size() - 1);
        double t = 0;
        if (next != k && c.times[next] > c.times[k]) t = std::clamp((time - c.times[k]) / (c.times[next] - c.times[k]), 0.0, 1.0);
        if (time < c.times[0]) t = 0;
        const auto& a = c.values[k];
        const auto& b = c.values[next];
        Pose& pose = poses[c.node];
        if (c.path == Path::Rotation)
            pose.rotation = slerp(Quat{a[0], a[1], a[2], a[3]}, Quat{b[0], b[1], b[2], b[3]}, t);
        else if (c.path == Path::Translation)
            pose.translation = lerp({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, t);
        else
            pose.scale = lerp({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, t);
    }
}

// Builds the model in dependency order: images, materials, meshes, nodes, then animations, so that
// references can be checked against lists already filled. List order is kept, so the file's index
// numbers stay valid in the result. path is what gets opened; shown is what messages and the model
// carry.
ModelRef loadModel(const std::filesystem::path& path, const std::string& shown)
{
    std::error_code ec;
    // The error_code form does not throw, so a path that cannot be examined is also reported as a
    // ModelError.
    if (!std::filesystem::is_regular_file(path, ec)) fail(shown, "the model file does not exist");
    tinygltf::TinyGLTF loader;
    tinygltf::Model m;
    std::string err, warn;
    if (!loader.LoadBinaryFromFile(&m, &err, &warn, path.string())) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        fail(shown, "not a readable glTF binary file (" + (err.empty() ? std::string("no reason given") : err) + ")");
    }
    auto out = std::make_shared<Model>();
    out->file = shown;

    for (const tinygltf::Image& img : m.images) {
        if (img.image.empty() || img.width <= 0 || img.height <= 0 || img.bits != 8)
            fail(shown, "image '" + img.name + "' could not be decoded as 8-bit pixels");
        Image image{img.width, img.height, {}};
        // Filled with 255 so that an image without alpha comes out opaque: an RGB pixel 10, 20, 30
        // becomes 10, 20, 30, 255.
        image.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4, 255);
        const int comps = img.component;
        for (std::size_t i = 0; i < static_cast<std::size_t>(img.width) * img.height; ++i)
            for (int c = 0; c < std::min(comps, 4); ++c) image.rgba[i * 4 + c] = img.image[i * comps + c];
        if (comps == 1 || comps == 2)
            for (std::size_t i = 0; i < static_cast<std::size_t>(img.width) * img.height; ++i)
                image.rgba[i * 4 + 1] = image.rgba[i * 4 + 2] = image.rgba[i * 4];
        out->images.push_back(std::move(image));
    }
    for (const tinygltf::Material& mat : m.materials) {
        Material o;
        o.name = mat.name;
        const auto& pbr = mat.pbrMetallicRoughness;
        for (int c = 0; c < 4 && c < static_cast<int>(pbr.baseColorFactor.size()); ++c) o.baseColor[c] = static_cast<float>(pbr.baseColorFactor[c]);
        o.metallic = static_cast<float>(pbr.metallicFactor);
        o.roughness = static_cast<float>(pbr.roughnessFactor);
        for (int c = 0; c < 3 && c < static_cast<int>(mat.emissiveFactor.size()); ++c) o.emissive[c] = static_cast<float>(mat.emissiveFactor[c]);
        o.blend = mat.alphaMode == "BLEND";
        if (pbr.baseColorTexture.index >= 0) {
            if (pbr.baseColorTexture.index >= static_cast<int>(m.textures.size()))
                fail(shown, "material '" + mat.name + "' names a texture that does not exist");
            // A material names a texture, and the texture names the image. Only the image number
            // is kept, so the images must have been read before this.
            const int source = m.textures[pbr.baseColorTexture.index].source;
            if (source < 0 || source >= static_cast<int>(out->images.size()))
                fail(shown, "material '" + mat.name + "' has a texture without an image");
            o.image = source;
        }
        out->materials.push_back(std::move(o));
    }
    for (const tinygltf::Mesh& mesh : m.meshes) {
        Mesh o;
        for (const tinygltf::Primitive& p : mesh.primitives) {
            o.primitives.push_back(readPrimitive(m, p, shown, mesh.name));
            // A negative material number passes, as glTF primitives may have none.
            if (o.primitives.back().material >= static_cast<int>(out->materials.size()))
                fail(shown, "mesh '" + mesh.name + "' names a material that does not exist");
        }
        out->meshes.push_back(std::move(o));
    }
    for (const tinygltf::Node& n : m.nodes) {
        Node o;
        o.name = n.name;
        o.mesh = n.mesh;
        if (n.mesh >= static_cast<int>(out->meshes.size())) fail(shown, "node '" + n.name + "' names a mesh that does not exist");
        // Animation channels replace translation, rotation and scale separately, and a node stores
        // them that way; a matrix would have no field to go into.
        if (!n.matrix.empty()) fail(shown, "node '" + n.name + "' is placed by a matrix; give it translation, rotation and scale");
        if (n.translation.size() == 3) o.translation = {n.translation[0], n.translation[1], n.translation[2]};
        if (n.rotation.size() == 4) o.rotation = Quat{n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]}.normalized();
        if (n.scale.size() == 3) o.scale = {n.scale[0], n.scale[1], n.scale[2]};
        o.children = n.children;
        out->nodes.push_back(std::move(o));
    }
    // Parents are set in a second pass because a node may list children that come later in the
    // file. The parent test refuses a node listed twice, even by the same parent, and needs parent
    // to start out negative.
    for (std::size_t i = 0; i < out->nodes.size(); ++i)
        for (int c : out->nodes[i].children) {
            if (c < 0 || c >= static_cast<int>(out->nodes.size()) || out->nodes[c].parent >= 0 || c == static_cast<int>(i))
                fail(shown, "node '" + out->nodes[i].name + "' has a child that does not exist or has two parents");
            out->nodes[c].parent = static_cast<int>(i);
        }
    for (std::size_t i = 0; i < out->nodes.size(); ++i)
        if (out->nodes[i].parent < 0) out->roots.push_back(static_cast<int>(i));
    for (const tinygltf::Animation& a : m.animations) {
        Animation o;
        o.name = a.name;
        // The loop flag is read from the animation's extras and taken only when it is a true JSON
        // boolean; otherwise the default stays.
        if (a.extras.IsObject() && a.extras.Has("loop") && a.extras.Get("loop").IsBool()) o.loop = a.extras.Get("loop").Get<bool>();
        for (const tinygltf::AnimationChannel& ch : a.channels) {
            if (ch.sampler < 0 || ch.sampler >= static_cast<int>(a.samplers.size()))
                fail(shown, "animation '" + a.name + "' has a channel without a sampler");
            if (ch.target_node < 0 || ch.target_node >= static_cast<int>(out->nodes.size()))
                fail(shown, "animation '" + a.name + "' moves a node that does not exist");
            Channel c;
            c.node = ch.target_node;
            int width = 3;
            if (ch.target_path == "translation") c.path = Path::Translation;
            else if (ch.target_path == "rotation") { c.path = Path::Rotation; width = 4; }
            else if (ch.target_path == "scale") c.path = Path::Scale;
            else fail(shown, "animation '" + a.name + "' animates '" + ch.target_path + "', which the game does not play");
            const tinygltf::AnimationSampler& s = a.samplers[ch.sampler];
            c.times = readFloats(m, s.input, 1, shown, "an animation's key times");
            const std::vector<float> values = readFloats(m, s.output, width, shown, "an animation's key values");
            // There must be one value per key. A sampler that stores three per key, as cubic
            // splines do, is refused here.
            if (values.size() != c.times.size() * width) fail(shown, "animation '" + a.name + "' has key times and values of different counts");
            for (std::size_t k = 0; k < c.times.size(); ++k) {
                // Values of both widths share a four-float slot. A translation 1, 2, 3 is kept as
                // 1, 2, 3, 1, and applyAnimation ignores the fourth number for it.
                std::array<float, 4> v{0, 0, 0, 1};
                for (int j = 0; j < width; ++j) v[j] = values[k * width + j];
                c.values.push_back(v);
                // Equal neighbouring times are allowed, but going back is not, since the key
                // search in applyAnimation stops at the first later key.
                if (k > 0 && c.times[k] < c.times[k - 1]) fail(shown, "animation '" + a.name + "' has key times that go back");
            }
            // The longest channel sets the length: channels ending at 1.5 and 2 give 2. Times were
            // just found to be in order, so the last is the largest.
            if (!c.times.empty()) o.duration = std::max(o.duration, c.times.back());
            o.channels.push_back(std::move(c));
        }
        out->animations.push_back(std::move(o));
    }
    return out;
}

// Loads a model on first request and shares it afterwards. The lock is held during the load too,
// so threads asking for the same file cannot load it twice, but requests for other models wait as
// well. The key is the text as given, so two spellings of one path are two entries.
ModelRef ModelLibrary::get(const std::string& relative)
{
    std::lock_guard lock(mutex_);
    if (const auto it = loaded_.find(relative); it != loaded_.end()) return it->second;
    // A file that failed before fails again with the same message and without touching the disk,
    // even if it has since been put right.
    if (const auto it = failed_.find(relative); it != failed_.end()) throw ModelError(it->second);
    try {
        ModelRef model = loadModel(contentDir_ / relative, relative);
        loaded_.emplace(relative, model);
        return model;
    } catch (const ModelError& e) {
        // Only a ModelError is remembered. Another exception, such as running out of memory,
        // passes through unrecorded, and the next request tries again.
        failed_.emplace(relative, e.what());
        throw;
    }
}

}  // namespace bw::models
