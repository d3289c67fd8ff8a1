#pragma once
// Scene fields holding a text that may be missing (null in the scene file),
// as the ads manager's ad-unit ids may: "" and null are told apart.
#include "platform/runtime/Binding.h"

#include <optional>
#include <string>

namespace bw {

template <>
struct FieldTraits<std::optional<std::string>> {
    static std::string kind() { return "text or null"; }
    static void read(std::optional<std::string>& out, const json& j, LoadContext&)
    {
        if (j.is_null()) {
            out.reset();
            return;
        }
        if (!j.is_string()) throwFieldType("a text or null", j);
        out = j.get<std::string>();
    }
    static FieldValue get(const std::optional<std::string>& v)
    {
        if (!v) return std::monostate{};
        return *v;
    }
};

}  // namespace bw
