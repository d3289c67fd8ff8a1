#pragma once
// Binding tables: each component class declares its fields and public
// operations once, in a static bind(Binder<T>&). The scene loader fills
// fields and wires buttons from that table; the scenario driver and state
// dumps read fields through it.
//
//   static void bind(Binder<PercentageCounter>& b) {
//       b.field("percentageText", &PercentageCounter::percentageText)
//        .field("totalTime", &PercentageCounter::totalTime);
//       b.op("Restart", &PercentageCounter::Restart);
//   }
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Handle.h"
#include "platform/runtime/Math.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

namespace bw {

using json = nlohmann::json;

// A field value as tests and dumps see it.
using FieldValue = std::variant<std::monostate, bool, long long, double, std::string, ObjRef, std::vector<ObjRef>, Vec3, Color>;

// The argument wired to an operation: none, an integer or a text.
using OpArg = std::variant<std::monostate, int, std::string>;
enum class ArgKind { None, Int, Text };
// The kind in words, for messages: "no argument", "an integer", "a text".
const char* describe(ArgKind kind);

// A value in a scene file that does not fit its field. The loader adds the
// file, object and field to the message.
// The start of a value as JSON text, for messages: at most 40 characters,
// however large or deep the value is.
std::string shortJson(const json& j);

class BindError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the loader offers field readers: turning a reference in the file
// into an object of the scene being loaded.
class World;

class LoadContext {
public:
    virtual ~LoadContext() = default;
    // A reference value (a path, "#id" or null); throws BindError when the object is missing.
    virtual ObjRef resolveObject(const json& value) = 0;
    // The world being filled, whose services (assets) fields are looked up
    // in; null where the values read name no asset.
    virtual World* world() { return nullptr; }
};

// How one field type is read from a scene file and shown to tests.
// Specialise for further types (assets, wiring); `kind` names the type in errors.
template <typename T, typename = void>
struct FieldTraits;

struct FieldBinding {
    std::string name;
    std::string kind;
    bool isStatic = false;
    // What the script relies on the scene for: a reference that must be set,
    // and how many entries of a list it indexes. The content check reads these.
    bool required = false;
    std::size_t minCount = 0;
    // Whether the field is a list, and which of its values are set (one entry
    // for a single field): references alive, handles and pointers non-null.
    bool isList = false;
    std::function<std::vector<bool>(const Component*)> presence;
    std::function<void(Component*, const json&, LoadContext&)> read;
    std::function<FieldValue(const Component*)> get;
};

struct OpBinding {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const OpArg&)> call;
};

class ComponentType {
public:
    std::string name;
    std::type_index type = typeid(void);
    std::uint32_t hooks = 0;
    bool autoNamed = false;  // entered on first use, not registered by name
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::vector<FieldBinding> fields;
    std::vector<OpBinding> ops;
    // What Component::as<T> found for components of exactly this class.
    mutable detail::TypeAnswers answers{};

    const FieldBinding* findField(std::string_view field) const;
    // An operation by name and argument kind; ArgKind::None matches any when anyArg is set.
    const OpBinding* findOp(std::string_view op) const;
    const OpBinding* findOp(std::string_view op, ArgKind arg) const;
};

namespace detail {
template <typename V>
bool valuePresent(const V& v)
{
    if constexpr (requires { v.alive(); })
        return v.alive();
    else if constexpr (std::is_class_v<V> && requires { static_cast<bool>(v); })
        return static_cast<bool>(v);
    else
        return true;
}
template <typename F>
struct ListOf : std::false_type {};
template <typename V>
struct ListOf<List<V>> : std::true_type {};
}  // namespace detail

template <typename T>
class Binder {
public:
    explicit Binder(ComponentType& type) : type_(type) {}

    template <typename F, typename C>
        requires std::is_base_of_v<C, T>
    Binder& field(std::string name, F C::*member)
    {
        return fieldVia(std::move(name), [member](auto& t) -> auto& { return t.*member; });
    }

    // As above, and the value read must pass ok: a scene file giving another
    // is refused at load, naming the object and the field ("expected <expected>").
    template <typename F, typename C, typename Ok>
        requires std::is_base_of_v<C, T> && std::predicate<Ok&, const F&>
    Binder& field(std::string name, F C::*member, Ok ok, std::string expected)
    {
        field(std::move(name), member);
        FieldBinding& f = type_.fields.back();
        f.read = [member, ok, expected, read = std::move(f.read)](Component* c, const json& j, LoadContext& ctx) mutable {
            read(c, j, ctx);
            if (!ok(static_cast<const T*>(c)->*member)) throw BindError("expected " + expected + ", found " + shortJson(j));
        };
        return *this;
    }

    // A field reached through access instead of a member (an element of an
    // array, say): access(T&) gives a reference to the value and
    // access(const T&) a const one, as a generic lambda does.
    template <typename Access>
        requires std::invocable<Access&, T&> && (!std::is_member_pointer_v<Access>)
    Binder& fieldVia(std::string name, Access access)
    {
        using F = std::remove_cvref_t<std::invoke_result_t<Access&, T&>>;
        FieldBinding f;
        f.name = std::move(name);
        f.kind = FieldTraits<F>::kind();
        f.read = [access](Component* c, const json& j, LoadContext& ctx) {
            FieldTraits<F>::read(access(*static_cast<T*>(c)), j, ctx);
        };
        f.get = [access](const Component* c) { return FieldTraits<F>::get(access(*static_cast<const T*>(c))); };
        // Seen by the content check like a member field, so required() and minCount() hold.
        f.isList = detail::ListOf<F>::value;
        f.presence = [access](const Component* c) {
            const F& v = access(*static_cast<const T*>(c));
            std::vector<bool> set;
            if constexpr (detail::ListOf<F>::value)
                for (const auto& item : v) set.push_back(detail::valuePresent(item));
            else
                set.push_back(detail::valuePresent(v));
            return set;
        };
        type_.fields.push_back(std::move(f));
        return *this;
    }

    // An operation that runs fn on the component, with no argument, an integer or a text.
    template <typename Fn>
        requires std::invocable<Fn&, T&> && (!std::is_member_pointer_v<Fn>)
    Binder& opVia(std::string name, Fn fn)
    {
        type_.ops.push_back({std::move(name), ArgKind::None, [fn](Component& c, const OpArg&) { fn(static_cast<T&>(c)); }});
        return *this;
    }
    template <typename Fn>
        requires std::invocable<Fn&, T&, int> && (!std::is_member_pointer_v<Fn>)
    Binder& opVia(std::string name, Fn fn)
    {
        type_.ops.push_back({std::move(name), ArgKind::Int, [fn](Component& c, const OpArg& a) {
                                 fn(static_cast<T&>(c), std::get<int>(a));
                             }});
        return *this;
    }
    template <typename Fn>
        requires std::invocable<Fn&, T&, const std::string&> && (!std::is_member_pointer_v<Fn>)
    Binder& opVia(std::string name, Fn fn)
    {
        type_.ops.push_back({std::move(name), ArgKind::Text, [fn](Component& c, const OpArg& a) {
                                 fn(static_cast<T&>(c), std::get<std::string>(a));
                             }});
        return *this;
    }

    // A static value of the class (survives scene loads); readable by tests.
    template <typename F>
    Binder& staticField(std::string name, F* value)
    {
        FieldBinding f;
        f.name = std::move(name);
        f.kind = FieldTraits<F>::kind();
        f.isStatic = true;
        f.read = [value](Component*, const json& j, LoadContext& ctx) { FieldTraits<F>::read(*value, j, ctx); };
        f.get = [value](const Component*) { return FieldTraits<F>::get(*value); };
        type_.fields.push_back(std::move(f));
        return *this;
    }

    template <typename C>
        requires std::is_base_of_v<C, T>
    Binder& op(std::string name, void (C::*fn)())
    {
        type_.ops.push_back({std::move(name), ArgKind::None,
                             [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <typename C>
        requires std::is_base_of_v<C, T>
    Binder& op(std::string name, void (C::*fn)(int))
    {
        type_.ops.push_back({std::move(name), ArgKind::Int,
                             [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<int>(a)); }});
        return *this;
    }
    template <typename C>
        requires std::is_base_of_v<C, T>
    Binder& op(std::string name, void (C::*fn)(const std::string&))
    {
        type_.ops.push_back({std::move(name), ArgKind::Text, [fn](Component& c, const OpArg& a) {
                                 (static_cast<T&>(c).*fn)(std::get<std::string>(a));
                             }});
        return *this;
    }

    // The last field added must be set in the scene (a reference the script follows).
    Binder& required()
    {
        lastField().required = true;
        return *this;
    }
    // The script indexes the last field (a list) up to count - 1: the scene must fill that many.
    Binder& minCount(std::size_t count)
    {
        lastField().minCount = count;
        return *this;
    }

    // The last field (a number or a list of numbers) holds no negative value:
    // a scene that gives one is refused at load, naming the entry.
    Binder& nonNegative()
    {
        FieldBinding& f = lastField();
        f.read = [read = std::move(f.read)](Component* c, const json& j, LoadContext& ctx) {
            const auto check = [](const json& v, const std::string& where) {
                if (v.is_number() && v.get<double>() < 0)
                    throw BindError(where + "is " + v.dump() + "; it must not be negative");
            };
            if (j.is_array())
                for (std::size_t i = 0; i < j.size(); ++i) check(j[i], "[" + std::to_string(i) + "] ");
            else
                check(j, "");
            read(c, j, ctx);
        };
        return *this;
    }

    ComponentType& type() { return type_; }

private:
    FieldBinding& lastField()
    {
        if (type_.fields.empty()) throw std::logic_error(type_.name + ": required/minCount before any field");
        return type_.fields.back();
    }
    ComponentType& type_;
};

template <typename T>
concept HasBind = requires(Binder<T>& b) { T::bind(b); };

// Every component class the scene files may name.
class TypeRegistry {
public:
    static TypeRegistry& get();

    // Registers T under name, with its bind table if it has one. Abstract
    // classes can be registered for their fields; they cannot be created.
    template <typename T>
    ComponentType& add(std::string name)
    {
        // The entry is in the registry before bind runs, so a class whose
        // fields name its own class finds itself.
        ComponentType* type = const_cast<ComponentType*>(find(typeid(T)));
        if (type != nullptr && !type->autoNamed) return *type;
        if (type == nullptr) {
            if (find(name) != nullptr)
                throw std::logic_error("component class name '" + name + "' is registered for another class");
            type = &insert(std::make_unique<ComponentType>());
        } else if (const ComponentType* other = find(name); other != nullptr && other != type) {
            throw std::logic_error("component class name '" + name + "' is registered for another class");
        }
        type->name = std::move(name);
        type->autoNamed = false;
        type->type = typeid(T);
        type->hooks = hookMaskOf<T>();
        if constexpr (!std::is_abstract_v<T>) type->create = [] { return std::make_unique<T>(); };
        type->fields.clear();
        type->ops.clear();
        if constexpr (HasBind<T>) {
            Binder<T> b(*type);
            T::bind(b);
        }
        return *type;
    }

    const ComponentType* find(std::string_view name) const;
    const ComponentType* find(std::type_index type) const;
    // The registered type of T, or a plain unnamed entry for unregistered classes.
    template <typename T>
    const ComponentType& typeOf()
    {
        if (const auto* t = find(typeid(T))) return *t;
        // Classes in different files may share a short name: number the later ones.
        std::string name = demangledName(typeid(T));
        for (int n = 2; find(name) != nullptr; ++n) name = demangledName(typeid(T)) + "#" + std::to_string(n);
        ComponentType& t = add<T>(name);
        t.autoNamed = true;
        return t;
    }
    std::vector<const ComponentType*> all() const;
    static std::string demangledName(const std::type_info& info);

private:
    ComponentType& insert(std::unique_ptr<ComponentType> type);
    std::vector<std::unique_ptr<ComponentType>> types_;
};

// ---- Field traits for the built-in types -------------------------------

std::string jsonTypeName(const json& j);
[[noreturn]] void throwFieldType(const char* expected, const json& j);

template <>
struct FieldTraits<bool> {
    static std::string kind() { return "bool"; }
    static void read(bool& out, const json& j, LoadContext&)
    {
        if (!j.is_boolean()) throwFieldType("a bool", j);
        out = j.get<bool>();
    }
    static FieldValue get(bool v) { return v; }
};

template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::string kind() { return "int"; }
    static void read(T& out, const json& j, LoadContext&)
    {
        if (!j.is_number_integer()) throwFieldType("an integer", j);
        if (j.is_number_unsigned()) {
            auto v = j.get<unsigned long long>();
            if (v > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
                throw BindError("integer " + j.dump() + " is out of range");
            out = static_cast<T>(v);
        } else {
            auto v = j.get<long long>();
            if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
                v > static_cast<long long>(std::numeric_limits<T>::max()))
                throw BindError("integer " + j.dump() + " is out of range");
            out = static_cast<T>(v);
        }
    }
    static FieldValue get(T v) { return static_cast<long long>(v); }
};

template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static std::string kind() { return "int"; }
    static void read(T& out, const json& j, LoadContext&)
    {
        if (!j.is_number_integer()) throwFieldType("an integer", j);
        out = static_cast<T>(j.get<long long>());
    }
    static FieldValue get(T v) { return static_cast<long long>(v); }
};

template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string kind() { return "number"; }
    static void read(T& out, const json& j, LoadContext&)
    {
        // JSON has no infinity, but a number too large for a double reads as one.
        if (!j.is_number() || !std::isfinite(j.get<double>())) throwFieldType("a finite number", j);
        out = j.get<T>();
    }
    static FieldValue get(T v) { return static_cast<double>(v); }
};

template <>
struct FieldTraits<std::string> {
    static std::string kind() { return "text"; }
    static void read(std::string& out, const json& j, LoadContext&)
    {
        if (!j.is_string()) throwFieldType("a text", j);
        out = j.get<std::string>();
    }
    static FieldValue get(const std::string& v) { return v; }
};

template <>
struct FieldTraits<Vec3> {
    static std::string kind() { return "vector"; }
    static void read(Vec3& out, const json& j, LoadContext&);
    static FieldValue get(const Vec3& v) { return v; }
};

template <>
struct FieldTraits<Color> {
    static std::string kind() { return "colour"; }
    static void read(Color& out, const json& j, LoadContext&);
    static FieldValue get(const Color& v) { return v; }
};

template <>
struct FieldTraits<ObjRef> {
    static std::string kind() { return "object"; }
    static void read(ObjRef& out, const json& j, LoadContext& ctx) { out = ctx.resolveObject(j); }
    static FieldValue get(const ObjRef& v) { return v; }
};

// A component field names an object; the object's first component of that class is taken.
template <typename T>
struct FieldTraits<CompRef<T>> {
    static std::string kind() { return TypeRegistry::get().typeOf<T>().name; }
    static void read(CompRef<T>& out, const json& j, LoadContext& ctx)
    {
        ObjRef obj = ctx.resolveObject(j);
        if (obj.isNull()) {
            out = {};
            return;
        }
        T* c = obj->template getComponent<T>();
        if (c == nullptr)
            throw BindError("object '" + obj->path() + "' has no " + kind() + " component");
        out = CompRef<T>(c);
    }
    static FieldValue get(const CompRef<T>& v) { return v.object(); }
};

template <typename T>
struct FieldTraits<List<T>> {
    static std::string kind() { return "list of " + FieldTraits<T>::kind(); }
    static void read(List<T>& out, const json& j, LoadContext& ctx)
    {
        if (!j.is_array()) throwFieldType("a list", j);
        std::vector<T> items(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                FieldTraits<T>::read(items[i], j[i], ctx);
            } catch (const BindError& e) {
                throw BindError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        out = List<T>(std::move(items));
    }
    static FieldValue get(const List<T>& v)
    {
        if constexpr (std::is_same_v<T, ObjRef>) {
            return v.items();
        } else if constexpr (requires(const T& t) { t.object(); }) {
            std::vector<ObjRef> refs;
            for (const auto& r : v) refs.push_back(r.object());
            return refs;
        } else {
            return std::monostate{};
        }
    }
};

template <typename T>
T& GameObject::addComponent()
{
    auto c = std::make_unique<T>();
    T& ref = *c;
    addComponent(std::move(c), TypeRegistry::get().typeOf<T>());
    return ref;
}

}  // namespace bw
