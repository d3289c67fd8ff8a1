// Resolving a scenario's REF to an object, a component or a script member, with
// a clear error when it names none.
#include "app/SceneRef.h"

#include "platform/scene/ResolvePath.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace bw {

namespace {

// Turns the text of a reference into a game object in two stages. Parsing splits it into a base,
// an optional list index and child indexes without touching the world; resolving then finds the
// base as a script field or an object and walks down the children. Base lookups are cached until
// the world or its structure version changes, but a field's value is read again on each resolve.
// Failed lookups come back as error text, while malformed references throw ScenarioSyntaxError.
bool isIdentifier(std::string_view s)
{
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s.front()))) return false;
    for (const char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

bool allDigits(std::string_view s)
{
    // Empty text is refused, so 'Foo#' keeps its '#' as part of the name.
    if (s.empty()) return false;
    for (const char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

const char* kindOf(const FieldValue& v)
{
    // The case numbers are positions in FieldValue's list of alternatives, so a change of order
    // there must be matched here.
    switch (v.index()) {
    case 0: return "empty";
    case 1: return "a bool";
    case 2: return "an integer";
    case 3: return "a number";
    case 4: return "a text";
    case 5: return "an object";
    case 6: return "a list of objects";
    case 7: return "a vector";
    default: return "a colour";
    }
}

}  // namespace

std::optional<MemberName> MemberName::parse(std::string_view text)
{
    // Splits at the first dot. In 'A.B.C' the member part 'B.C' still holds a dot and is refused;
    // 'Canvas/Shop.cash' fails on the slash.
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view cls = text.substr(0, dot), member = text.substr(dot + 1);
    if (!isIdentifier(cls) || !isIdentifier(member)) return std::nullopt;
    return MemberName{std::string(cls), std::string(member)};
}

// On null, error tells an unknown class from a known one without an instance; on success it is
// left as it was.
Component* findScript(World& world, std::string_view className, std::string& error)
{
    if (TypeRegistry::get().find(className) == nullptr) {
        error = fmt::format("no script class '{}'", className);
        return nullptr;
    }
    Component* c = world.findComponentByTypeName(className, true);
    if (c == nullptr) error = fmt::format("no instance of '{}' in the scene", className);
    return c;
}

std::optional<FieldValue> readScriptField(World& world, const MemberName& name, std::string& error)
{
    const ComponentType* type = TypeRegistry::get().find(name.className);
    if (type == nullptr) {
        error = fmt::format("no script class '{}'", name.className);
        return std::nullopt;
    }
    const FieldBinding* field = type->findField(name.member);
    if (field == nullptr) {
        error = fmt::format("'{}' has no field '{}'", name.className, name.member);
        return std::nullopt;
    }
    // Static fields are read before the search for an instance, so they work when the scene has
    // none.
    if (field->isStatic) return field->get(nullptr);
    const Component* instance = findScript(world, name.className, error);
    if (instance == nullptr) return std::nullopt;
    return field->get(instance);
}

SceneRef SceneRef::parse(std::string_view text)
{
    SceneRef ref;
    ref.text_ = std::string(text);
    std::string_view base = text;
    // Trailing #k groups are child indexes; a '#' followed by anything else is part of a name.
    for (auto hash = base.rfind('#'); hash != std::string_view::npos && hash > 0; hash = base.rfind('#')) {
        const std::string_view digits = base.substr(hash + 1);
        if (!allDigits(digits)) break;
        const auto k = parseInteger(digits);
        if (!k) throw ScenarioSyntaxError(fmt::format("child index in '{}' is too large", text));
        ref.children_.push_back(*k);  // read from the end: reversed below
        base = base.substr(0, hash);
    }
    // 'List#2#0' was collected as 0, 2 and becomes 2, 0: child 2 of List, then child 0 of that
    // one.
    std::reverse(ref.children_.begin(), ref.children_.end());
    ref.base_ = std::string(base);

    // CLASS.FIELD or CLASS.FIELD[i]; whether CLASS is a script class is decided when resolving.
    std::string_view member = base;
    const auto open = member.rfind('[');
    // The MemberName test leaves 'Row[2]' alone as an object name, while 'Shop.items[x]' goes on
    // to the index check and throws.
    if (open != std::string_view::npos && member.back() == ']' && MemberName::parse(member.substr(0, open))) {
        const std::string_view index = member.substr(open + 1, member.size() - open - 2);
        const auto i = allDigits(index) ? parseInteger(index) : std::nullopt;
        if (!i) throw ScenarioSyntaxError(fmt::format("bad list index in '{}'", text));
        ref.index_ = *i;
        member = member.substr(0, open);
    }
    // base_ still holds any [i], so the full text can be looked up as an object name when the
    // class is unknown.
    ref.field_ = MemberName::parse(member);
    return ref;
}

SceneRef SceneRef::read(TokenCursor& words)
{
    const Token& t = words.next("an object (a path, a name or CLASS.FIELD)");
    try {
        return parse(t.text);
    } catch (const ScenarioSyntaxError& e) {
        // Thrown again through the cursor so the message gains the command word.
        words.fail(e.what());
    }
}

SceneRef::Resolved SceneRef::lookUpObject(World& world) const
{
    // A bare script class names the object carrying it, before any object of that name.
    // Engine components (Text, Canvas) are not taken as classes here, so their names stay object names.
    const bool isClass = isIdentifier(base_) && TypeRegistry::get().find(base_) != nullptr;
    const Component* instance = isClass ? world.findComponentByTypeName(base_, true) : nullptr;
    // The cast also gives null for a missing instance, so that case and a non-script component
    // both fall through to the path lookup.
    if (dynamic_cast<const Script*>(instance) != nullptr) return {instance->object(), {}};
    const ObjRef found = resolvePath(world, base_);
    if (!found.isNull()) return {found, {}};
    if (isClass && instance == nullptr)
        return {{}, fmt::format("no object '{}' and no instance of '{}' in the scene", base_, base_)};
    return {{}, fmt::format("no object '{}'", base_)};
}

SceneRef::Resolved SceneRef::resolveBase(World& world) const
{
    if (cache_.world != &world || cache_.version != world.structureVersion()) {
        // Cleared as a whole so that no error, field or instance from the earlier lookup survives.
        // Failed lookups are cached too.
        cache_ = Cache{};
        cache_.world = &world;
        cache_.version = world.structureVersion();
        const ComponentType* type = field_ ? TypeRegistry::get().find(field_->className) : nullptr;
        cache_.isField = type != nullptr;
        if (!cache_.isField) {
            cache_.object = lookUpObject(world);
        } else if (const FieldBinding* f = type->findField(field_->member); f == nullptr) {
            cache_.error = fmt::format("'{}' has no field '{}'", field_->className, field_->member);
        } else {
            cache_.field = f;
            // findScript puts its message in the cache, and the error test below returns it before
            // the null instance could be read.
            if (!f->isStatic) cache_.instance = findScript(world, field_->className, cache_.error);
        }
    }
    if (!cache_.isField) return cache_.object;
    if (!cache_.error.empty()) return {{}, cache_.error};

    const FieldValue value = cache_.field->get(cache_.instance);
    ObjRef object;
    if (const auto* list = std::get_if<std::vector<ObjRef>>(&value)) {
        // An index past the end leaves the object null, and fieldError words the reason. The index
        // was parsed from digits alone, so it is not negative here.
        if (index_ && static_cast<std::size_t>(*index_) < list->size()) object = (*list)[static_cast<std::size_t>(*index_)];
    } else if (const auto* one = std::get_if<ObjRef>(&value)) {
        if (!index_) object = *one;
    }
    if (object.alive()) return {object, {}};
    return {{}, fieldError(value)};
}

// Goes through the same cases as resolveBase to name the one that gave no living object, so the
// two must stay in step.
std::string SceneRef::fieldError(const FieldValue& value) const
{
    const std::string name = field_->text();
    if (const auto* list = std::get_if<std::vector<ObjRef>>(&value)) {
        if (!index_) return fmt::format("{} is a list; pick one with {}[i]", name, name);
        if (static_cast<std::size_t>(*index_) >= list->size())
            return fmt::format("{}[{}]: index outside a list of {}", name, *index_, list->size());
    } else if (std::holds_alternative<ObjRef>(value)) {
        if (index_) return fmt::format("{} is not a list", name);
    } else {
        return fmt::format("{} is {}, not an object", name, kindOf(value));
    }
    const std::string shown = index_ ? fmt::format("{}[{}]", name, *index_) : name;
    // The returns above leave two cases, an index inside a list or a single object without an
    // index, so each std::get matches.
    const ObjRef object = index_ ? std::get<std::vector<ObjRef>>(value)[static_cast<std::size_t>(*index_)] : std::get<ObjRef>(value);
    if (object.isNull()) return fmt::format("{} is not set", shown);
    return fmt::format("{} names an object that has been destroyed", shown);
}

SceneRef::Resolved SceneRef::resolve(World& world) const
{
    Resolved r = resolveBase(world);
    for (const long long k : children_) {
        if (!r.ok()) break;
        const GameObject& parent = r.object.get();
        // Child indexes count from 0: with two children, #1 is the last and #2 fails.
        if (static_cast<std::size_t>(k) >= parent.childCount()) {
            r = {{}, fmt::format("'{}' has no child #{} (it has {})", parent.path(), k, parent.childCount())};
            break;
        }
        r.object = parent.child(k);
    }
    return r;
}

}  // namespace bw
