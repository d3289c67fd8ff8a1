// Creating a scene file's objects and components in a world and wiring their
// references.
#include "platform/scene/SceneLoader.h"

#include <fmt/format.h>

#include <cmath>

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

namespace bw {

namespace {

using namespace std::string_view_literals;

// Builds a parsed scene into a world in two passes, both inside one world batch. The first pass
// walks the object tree depth-first, creating each object with its pose and components and
// recording its path, its id and the components whose fields are still to be read. The second pass
// reads those fields; readers that meet a reference call back into resolveObject, which searches
// the tables the first pass filled. Objects marked to survive loads are handed to the world last.
// An exception in either pass destroys the roots made so far, closes the batch and leaves as a
// SceneError.
constexpr std::array kObjectKeys{"name"sv,  "id"sv,    "tag"sv,           "active"sv,     "position"sv, "rotation"sv,
                                 "quaternion"sv, "scale"sv, "survivesLoads"sv, "components"sv, "children"sv};

std::string shortDump(const json& j)
{
    return shortJson(j);
}

// List readers report "[2]: ...", which reads best glued to the field name.
std::string joinReason(std::string_view where, std::string_view reason)
{
    // With where "Counter.items", the reason "[2]: bad" gives "Counter.items[2]: bad", while "bad"
    // gives "Counter.items: bad".
    if (!reason.empty() && reason.front() == '[') return fmt::format("{}{}", where, reason);
    return fmt::format("{}: {}", where, reason);
}

std::string knownFields(const ComponentType& type)
{
    std::string names;
    // Static fields are left out because fillFields refuses them, so the hint lists only keys a
    // scene may use.
    for (const FieldBinding& f : type.fields)
        if (!f.isStatic) names += (names.empty() ? "" : ", ") + f.name;
    return names.empty() ? " (the class has no fields)" : " (fields: " + names + ")";
}

class Loader final : public LoadContext {
public:
    Loader(World& world, const SceneFile& file) : world_(world), file_(file) {}
    World* world() override { return &world_; }

    std::vector<ObjRef> run()
    {
        // Hooks wait for the end of the batch, so onCreate and onEnable find the fields filled and
        // references to later objects resolved.
        world_.beginBatch();
        try {
            objects_.reserve(file_.objectCount());
            paths_.reserve(file_.objectCount());
            const auto& list = file_.objects();
            for (std::size_t i = 0; i < list.size(); ++i) createObject(list[i], {}, "", i);
            for (const Pending& p : components_) fillFields(p);
            // Reached only after every field has been read, so a file that fails in either pass
            // has marked nothing as kept.
            for (ObjRef r : survivors_) world_.dontDestroyOnLoad(r);
        } catch (...) {
            // Nothing of a broken file stays; its objects never ran a hook.
            for (ObjRef r : roots_) world_.destroyImmediate(r);
            // Comes after the roots are destroyed: ending the batch first would run the hooks of a
            // half-built scene.
            world_.endBatch();
            rethrowAsSceneError();
        }
        world_.endBatch();
        return roots_;
    }

    // Called by field readers during the second pass, when every path and id is known, so a
    // reference may point forward in the file. An empty text is looked up as a path and fails,
    // since no object can have an empty name. The BindError thrown here is caught in fillFields,
    // which adds the object, class and field.
    ObjRef resolveObject(const json& value) override
    {
        if (value.is_null()) return {};
        if (!value.is_string())
            throw BindError("expected a reference (a path, \"#id\" or null), found " + jsonTypeName(value) + " (" +
                            shortDump(value) + ")");
        const std::string& text = value.get_ref<const std::string&>();
        if (!text.empty() && text.front() == '#') {
            const auto it = ids_.find(std::string_view(text).substr(1));
            if (it == ids_.end()) throw BindError("no object with id '" + text.substr(1) + "' in this file");
            return objects_[it->second].ref;
        }
        // The whole path from the root must match: "Menu/Play" does not find "Canvas/Menu/Play".
        const auto it = paths_.find(text);
        if (it == paths_.end()) throw BindError("no object '" + text + "' in this file");
        return objects_[it->second].ref;
    }

private:
    struct Created {
        ObjRef ref;
        std::string path;
    };
    // A component created in the first pass whose fields wait for the second. spec points into the
    // scene file, which therefore has to outlive the loader.
    struct Pending {
        Component* component;
        const ComponentType* type;
        const ComponentSpec* spec;
        std::size_t object;  // index into objects_
    };

    [[noreturn]] void fail(std::string_view where, std::string_view reason) const
    {
        throw SceneError(fmt::format("{}: object '{}': {}", file_.shownAs(), where, reason));
    }

    // Must be called from inside a catch block, because the bare throw needs an exception being
    // handled. A SceneError passes unchanged, as fail has already put the file name in it; other
    // exceptions get the name added here.
    [[noreturn]] void rethrowAsSceneError() const
    {
        try {
            throw;
        } catch (const SceneError&) {
            throw;
        } catch (const std::exception& e) {
            throw SceneError(fmt::format("{}: {}", file_.shownAs(), e.what()));
        } catch (...) {
            throw SceneError(file_.shownAs() + ": unknown error while loading");
        }
    }

    // The value, checked to be of the expected JSON type.
    const json& expect(const json& j, bool ok, std::string_view key, const char* expected, const std::string& where) const
    {
        if (!ok) fail(where, fmt::format("{}: expected {}, found {} ({})", key, expected, jsonTypeName(j), shortDump(j)));
        return j;
    }
    // The returned reference points into the scene file's own JSON, so nothing is copied.
    const std::string& text(const json& j, std::string_view key, const std::string& where) const
    {
        return expect(j, j.is_string(), key, "a text", where).get_ref<const std::string&>();
    }
    bool flag(const json& j, std::string_view key, const std::string& where) const
    {
        return expect(j, j.is_boolean(), key, "a bool", where).get<bool>();
    }
    Vec3 vector(const json& j, std::string_view key, const std::string& where) const
    {
        auto finite = [](const json& n) { return n.is_number() && std::isfinite(n.get<double>()); };
        // The tests run left to right, so the elements are indexed only once the value is known to
        // be an array of three; [0, 90] stops at the size.
        const bool ok = j.is_array() && j.size() == 3 && finite(j[0]) && finite(j[1]) && finite(j[2]);
        expect(j, ok, key, "a vector [x, y, z] of finite numbers", where);
        return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>()};
    }

    // slot is the position among siblings, from 0. The second child of "Canvas" is reported as
    // "Canvas/children[1]" until its name has passed the checks, and by its path, such as
    // "Canvas/Menu", from then on.
    void createObject(const ObjectSpec& spec, ObjRef parent, const std::string& parentPath, std::size_t slot)
    {
        // Until it has a name, an object is known by its place in the file.
        auto place = [&] { return parentPath.empty() ? fmt::format("objects[{}]", slot) : fmt::format("{}/children[{}]", parentPath, slot); };
        if (spec.notAnObject) fail(place(), "expected an object, found " + jsonTypeName(*spec.notAnObject));
        const json* nameValue = spec.find("name");
        if (nameValue == nullptr) fail(place(), "missing 'name'");
        // The place is named only in an error: formatting it for every object would cost more than the rest.
        const std::string& name =
            nameValue->is_string() ? nameValue->get_ref<const std::string&>() : text(*nameValue, "name", place());
        if (name.empty()) fail(place(), "'name' is empty");
        // A slash in a name would make paths ambiguous: a root called "A/B" would read the same as
        // child "B" of root "A".
        if (name.find('/') != std::string::npos) fail(place(), "name '" + name + "' contains '/'");

        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        if (!spec.duplicateKey.empty()) fail(path, "key '" + spec.duplicateKey + "' is given twice");
        for (const SceneEntry& e : spec.entries)
            if (std::find(kObjectKeys.begin(), kObjectKeys.end(), e.key) == kObjectKeys.end())
                fail(path, "unknown key '" + e.key + "'");
        // Given as lists, these two are not among the entries.
        if (const json* c = spec.find("components")) fail(path, "components: expected a list, found " + jsonTypeName(*c));
        if (const json* c = spec.find("children")) fail(path, "children: expected a list, found " + jsonTypeName(*c));

        // Names and keys are checked before this point, key values after it. A bad value therefore
        // fails with the object already in the world, and run() removes it through its root.
        const ObjRef ref = world_.createObject(name, parent);
        if (parent.isNull()) roots_.push_back(ref);
        // Taken before the push, so it is the new entry's own position. The path table, the id
        // table and the pending components all refer to the object by this index.
        const std::size_t index = objects_.size();
        objects_.push_back({ref, std::move(path)});
        const std::string& here = objects_.back().path;
        paths_.emplace(here, index);  // the first of same-named siblings keeps the path
        GameObject& object = world_.get(ref);

        if (const json* id = spec.find("id")) {
            const std::string& value = text(*id, "id", here);
            if (value.empty()) fail(here, "'id' is empty");
            // emplace leaves an existing entry alone, so on a duplicate the iterator leads to the
            // first holder of the id, whose path goes into the message.
            const auto [at, added] = ids_.emplace(value, index);
            if (!added) fail(here, fmt::format("id '{}' is already used by '{}'", value, objects_[at->second].path));
        }
        if (const json* tag = spec.find("tag")) object.setTag(text(*tag, "tag", here));
        readPose(spec, object, here);
        // An explicit false is accepted on a child; only true is limited to roots.
        if (const json* survives = spec.find("survivesLoads"); survives && flag(*survives, "survivesLoads", here)) {
            if (!parent.isNull()) fail(here, "survivesLoads: only a root object can survive loads");
            survivors_.push_back(ref);
        }
        if (const json* active = spec.find("active")) object.setActive(flag(*active, "active", here));

        for (std::size_t i = 0; i < spec.components.size(); ++i) createComponent(spec.components[i], object, index, i);
        // Children come after the object's own components, which fixes the order in which fields
        // are filled. The path is fetched by index for each child because the previous child's
        // subtree has added entries to objects_.
        for (std::size_t i = 0; i < spec.children.size(); ++i) createObject(spec.children[i], ref, objects_[index].path, i);
    }

    void readPose(const ObjectSpec& spec, GameObject& object, const std::string& path) const
    {
        if (const json* p = spec.find("position")) object.setLocalPosition(vector(*p, "position", path));
        const json* euler = spec.find("rotation");
        const json* quat = spec.find("quaternion");
        // Checked before either is applied, since the later one would silently overwrite the
        // other.
        if (euler && quat) fail(path, "give either 'rotation' or 'quaternion', not both");
        if (euler) object.setLocalEulerAngles(vector(*euler, "rotation", path));
        if (quat) {
            const json& q = *quat;
            const bool ok = q.is_array() && q.size() == 4 &&
                            std::all_of(q.begin(), q.end(), [](const json& v) { return v.is_number(); });
            expect(q, ok, "quaternion", "[x, y, z, w]", path);
            const Quat value{q[0].get<double>(), q[1].get<double>(), q[2].get<double>(), q[3].get<double>()};
            // Four zeros cannot be normalised and describe no rotation.
            if (value.x == 0 && value.y == 0 && value.z == 0 && value.w == 0) fail(path, "quaternion: all zero");
            object.setLocalRotation(value);
        }
        if (const json* s = spec.find("scale")) object.setLocalScale(vector(*s, "scale", path));
    }

    void createComponent(const ComponentSpec& spec, GameObject& object, std::size_t objectIndex, std::size_t slot)
    {
        const std::string& path = objects_[objectIndex].path;
        auto place = [slot] { return fmt::format("components[{}]", slot); };
        if (spec.notAnObject)
            fail(path, fmt::format("{}: expected an object, found {}", place(), jsonTypeName(*spec.notAnObject)));
        const json* typeValue = spec.find("type");
        if (typeValue == nullptr) fail(path, place() + ": missing 'type'");
        const std::string& typeName =
            typeValue->is_string() ? typeValue->get_ref<const std::string&>() : text(*typeValue, place() + ".type", path);
        const ComponentType* type = TypeRegistry::get().find(typeName);
        if (type == nullptr) fail(path, fmt::format("{}: unknown component class '{}'", place(), typeName));
        // Checked only once the class is known, so that the message can name it.
        if (!spec.duplicateKey.empty()) fail(path, typeName + ": key '" + spec.duplicateKey + "' is given twice");
        if (!type->create) fail(path, typeName + ": an abstract class cannot be created");

        Component& component = object.addComponent(type->create(), *type);
        if (const json* enabled = spec.find("enabled")) component.setEnabled(flag(*enabled, typeName + ".enabled", path));
        // Only queued here: a field may refer to an object that has not been created yet.
        components_.push_back({&component, type, &spec, objectIndex});
    }

    void fillFields(const Pending& p)
    {
        for (const SceneEntry& e : p.spec->entries) {
            // createComponent has already used these two keys; without the skip they would be
            // reported as unknown fields.
            if (e.key == "type" || e.key == "enabled") continue;
            const FieldBinding* field = p.type->findField(e.key);
            const std::string& path = objects_[p.object].path;
            if (field == nullptr) fail(path, p.type->name + "." + e.key + ": unknown field" + knownFields(*p.type));
            if (field->isStatic) fail(path, p.type->name + "." + e.key + ": a static field cannot be set from a scene");
            try {
                // The loader passes itself as the context, which is how a reader reaches
                // resolveObject and the world.
                field->read(p.component, e.value, *this);
            } catch (const std::exception& ex) {
                fail(path, joinReason(p.type->name + "." + e.key, ex.what()));
            }
        }
    }

    // Lookups by text view, without building a string per reference.
    struct Hash {
        using is_transparent = void;
        // Together with is_transparent and std::equal_to<>, this lets find take a string_view. The
        // standard guarantees that a string and a view of the same characters hash alike.
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using Index = std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>>;

    World& world_;
    const SceneFile& file_;
    std::vector<Created> objects_;  // creation order
    std::vector<ObjRef> roots_;
    std::vector<ObjRef> survivors_;
    std::vector<Pending> components_;
    Index paths_;
    Index ids_;
};

}  // namespace

std::vector<ObjRef> instantiateScene(World& world, const SceneFile& file)
{
    return Loader(world, file).run();
}

}  // namespace bw
