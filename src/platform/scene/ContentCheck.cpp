#include "platform/scene/ContentCheck.h"

#include <fmt/format.h>

namespace bw {

namespace {

bool isSet(const FieldValue& v)
{
    if (const auto* r = std::get_if<ObjRef>(&v)) return r->alive();
    return true;  // texts, numbers and lists are always "set"
}

}  // namespace

std::vector<std::string> checkContent(const World& world)
{
    std::vector<std::string> problems;
    for (const Component* c : world.allComponents()) {
        if (c->destroyed()) continue;
        for (const FieldBinding& f : c->type().fields) {
            if (f.isStatic || (!f.required && f.minCount == 0)) continue;
            const FieldValue v = f.get(c);
            const std::string where = fmt::format("{} on '{}'", c->typeName(), c->gameObject().path());
            if (const auto* list = std::get_if<std::vector<ObjRef>>(&v)) {
                const std::size_t need = std::max<std::size_t>(f.minCount, f.required ? 1 : 0);
                for (std::size_t i = 0; i < need; ++i) {
                    if (i >= list->size())
                        problems.push_back(fmt::format("{}: {}[{}] is missing (the list has {})", where, f.name, i, list->size()));
                    else if (!(*list)[i].alive())
                        problems.push_back(fmt::format("{}: {}[{}] is not set", where, f.name, i));
                }
            } else if (f.required && !isSet(v)) {
                problems.push_back(fmt::format("{}: {} is not set", where, f.name));
            }
        }
    }
    return problems;
}

}  // namespace bw
