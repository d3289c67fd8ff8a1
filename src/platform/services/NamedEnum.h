#pragma once
// Scene-file fields for enums written by name ("Soft") or by number (2).
//
//   template <> struct EnumNames<LightShadows> {
//       static constexpr const char* kind = "shadow mode";
//       static constexpr std::array<std::string_view, 3> names{"None", "Hard", "Soft"};
//   };
//   template <> struct FieldTraits<LightShadows> : NamedEnumTraits<LightShadows> {};
#include "platform/runtime/Binding.h"

#include <array>
#include <string>
#include <string_view>

namespace bw {

// Names of an enum's values, indexed by value (values run 0, 1, 2, ...).
template <typename E>
struct EnumNames;

template <typename E>
std::string_view enumName(E value)
{
    const auto i = static_cast<std::size_t>(value);
    return i < EnumNames<E>::names.size() ? EnumNames<E>::names[i] : std::string_view("?");
}

template <typename E>
struct NamedEnumTraits {
    static std::string kind() { return EnumNames<E>::kind; }
    static void read(E& out, const json& j, LoadContext&)
    {
        const auto& names = EnumNames<E>::names;
        if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] == s) {
                    out = static_cast<E>(i);
                    return;
                }
            }
            throw BindError("unknown " + kind() + " " + j.dump() + "; expected one of " + choices());
        }
        if (j.is_number_integer()) {
            const auto v = j.get<long long>();
            if (v < 0 || v >= static_cast<long long>(names.size()))
                throw BindError(kind() + " " + j.dump() + " is out of range; expected one of " + choices());
            out = static_cast<E>(v);
            return;
        }
        throwFieldType("a name or a number", j);
    }
    static FieldValue get(E v) { return std::string(enumName(v)); }

private:
    static std::string choices()
    {
        std::string out;
        for (const auto& n : EnumNames<E>::names) {
            if (!out.empty()) out += ", ";
            out += n;
        }
        return out;
    }
};

}  // namespace bw
