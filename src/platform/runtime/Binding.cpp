// Binding tables: the registry of component classes, their fields and operations.
#include "platform/runtime/Binding.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>

namespace bw {

// Looks up component classes, fields and operations by walking their lists in the order of
// registration, with null for a name or type that is not found. The templates in the header fill
// the one registry through insert, and bind tables then add the fields and operations. The vector
// and colour readers check a JSON value in full before they store it. A value that does not fit
// goes to throwFieldType, which joins the expected form, jsonTypeName's words and shortJson's
// excerpt into a BindError.
const FieldBinding* ComponentType::findField(std::string_view field) const
{
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

// Takes the first operation bound under the name, whatever its argument kind; the overload with a
// kind tells apart operations that share a name.
const OpBinding* ComponentType::findOp(std::string_view op) const
{
    for (const auto& o : ops)
        if (o.name == op) return &o;
    return nullptr;
}

// The kind must match exactly: ArgKind::None finds only an operation bound without an argument.
const OpBinding* ComponentType::findOp(std::string_view op, ArgKind arg) const
{
    for (const auto& o : ops)
        if (o.name == op && o.arg == arg) return &o;
    return nullptr;
}

TypeRegistry& TypeRegistry::get()
{
    static TypeRegistry registry;
    return registry;
}

ComponentType& TypeRegistry::insert(std::unique_ptr<ComponentType> type)
{
    // The list owns its entries through pointers, so references to a ComponentType stay valid when
    // the vector grows.
    types_.push_back(std::move(type));
    return *types_.back();
}

const ComponentType* TypeRegistry::find(std::string_view name) const
{
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const ComponentType* TypeRegistry::find(std::type_index type) const
{
    for (const auto& t : types_)
        if (t->type == type) return t.get();
    return nullptr;
}

std::vector<const ComponentType*> TypeRegistry::all() const
{
    std::vector<const ComponentType*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

std::string TypeRegistry::demangledName(const std::type_info& info)
{
    int status = 0;
    char* d = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && d != nullptr ? d : info.name();
    // __cxa_demangle allocates its result with malloc, so it is freed here once copied; after a
    // failure d is null and free does nothing.
    std::free(d);
    // Keeps what follows the last "::", so bw::Rigidbody becomes Rigidbody.
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string jsonTypeName(const json& j)
{
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a text";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    default: return "a value";
    }
}

namespace {

// Writes j until out holds `budget` characters; each level of nesting adds a
// character first, so the recursion is never deeper than the budget.
void writeShort(const json& j, std::string& out, std::size_t budget)
{
    // The budget stops further values, not the one being written: a long text is dumped whole and
    // open brackets are still closed, so out may end up longer and the caller cuts it.
    if (out.size() >= budget) return;
    if (j.is_array() || j.is_object()) {
        out += j.is_array() ? '[' : '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end() && out.size() < budget; ++it) {
            if (!first) out += ',';
            first = false;
            if (j.is_object()) out += json(it.key()).dump() + ':';
            writeShort(*it, out, budget);
        }
        out += j.is_array() ? ']' : '}';
    } else {
        out += j.dump();
    }
}

}  // namespace

const char* describe(ArgKind kind)
{
    switch (kind) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "an integer";
    case ArgKind::Text: return "a text";
    }
    return "an argument";
}

std::string shortJson(const json& j)
{
    constexpr std::size_t kShown = 40;
    std::string shown;
    // One character beyond the limit tells a full text from a cut one: 40 characters are shown
    // whole, while 41 become the first 37 and three dots.
    writeShort(j, shown, kShown + 1);
    return shown.size() > kShown ? shown.substr(0, kShown - 3) + "..." : shown;
}

void throwFieldType(const char* expected, const json& j)
{
    throw BindError(std::string("expected ") + expected + ", found " + jsonTypeName(j) + " (" + shortJson(j) + ")");
}

void FieldTraits<Vec3>::read(Vec3& out, const json& j, LoadContext&)
{
    // The type is tested first because get<double> throws the JSON library's own error on a text
    // or list, not a BindError.
    auto finite = [](const json& n) { return n.is_number() && std::isfinite(n.get<double>()); };
    if (!j.is_array() || j.size() != 3 || !finite(j[0]) || !finite(j[1]) || !finite(j[2]))
        throwFieldType("a vector [x, y, z] of finite numbers", j);
    out = {j[0].get<double>(), j[1].get<double>(), j[2].get<double>()};
}

namespace {
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void FieldTraits<Color>::read(Color& out, const json& j, LoadContext&)
{
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            double c[4] = {1, 1, 1, 1};
            bool ok = true;
            // Seven characters give three pairs and leave alpha at 1; nine give four. "#FF8000"
            // reads as 1, 128/255 (about 0.502), 0 and alpha 1.
            for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
                int hi = hexDigit(s[1 + 2 * i]), lo = hexDigit(s[2 + 2 * i]);
                if (hi < 0 || lo < 0) ok = false;
                c[i] = (hi * 16 + lo) / 255.0;
            }
            if (ok) {
                out = {c[0], c[1], c[2], c[3]};
                return;
            }
        }
        throwFieldType("a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]", j);
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throwFieldType("a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]", j);
    for (const auto& v : j)
        if (!v.is_number()) throwFieldType("a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]", j);
    // Listed numbers are stored as they stand, neither divided by 255 nor clamped.
    out = {j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j.size() == 4 ? j[3].get<double>() : 1.0};
}

}  // namespace bw
