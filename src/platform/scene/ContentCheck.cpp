// Walking a loaded world's scripts for unset required fields and short lists.
#include "platform/scene/ContentCheck.h"

#include <fmt/format.h>

namespace bw {

// Gathers problems rather than stopping at the first, in component creation order and then field
// order; an empty result means nothing was found, and the world is only read.
std::vector<std::string> checkContent(const World& world)
{
    std::vector<std::string> problems;
    for (const Component* c : world.allComponents()) {
        if (c->destroyed()) continue;
        for (const FieldBinding& f : c->type().fields) {
            if (f.isStatic || (!f.required && f.minCount == 0)) continue;
            const std::string where = fmt::format("{} on '{}'", c->typeName(), c->gameObject().path());
            // One flag per list entry; a field that is not a list must yield at least one, since
            // front() is read below.
            const std::vector<bool> set = f.presence(c);
            if (f.isList) {
                // A required list with no minimum still needs one entry. With minCount 3 and two
                // entries, indices 0 and 1 are tested and 2 is reported missing; entries past the
                // minimum go unchecked.
                const std::size_t need = std::max<std::size_t>(f.minCount, f.required ? 1 : 0);
                for (std::size_t i = 0; i < need; ++i) {
                    if (i >= set.size())
                        problems.push_back(fmt::format("{}: {}[{}] is missing (the list has {})", where, f.name, i, set.size()));
                    else if (!set[i])
                        problems.push_back(fmt::format("{}: {}[{}] is not set", where, f.name, i));
                }
            } else if (f.required && !set.front()) {
                problems.push_back(fmt::format("{}: {} is not set", where, f.name));
            }
        }
    }
    return problems;
}

}  // namespace bw
