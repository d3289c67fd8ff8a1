// The list of resets a new game session runs.
#include "platform/runtime/SessionReset.h"

#include <utility>

namespace bw {

namespace {

// Keeps named reset functions in one process-wide list, in the order they were added, and runs
// them in that order.
struct Entry {
    std::string name;
    std::function<void()> reset;
};

std::vector<Entry>& entries()
{
    // Built on first use, so a reset may be added during static initialisation of another module.
    static std::vector<Entry> list;
    return list;
}

}  // namespace

void SessionReset::add(std::string name, std::function<void()> reset)
{
    for (const Entry& e : entries())
        if (e.name == name) return;
    entries().push_back({std::move(name), std::move(reset)});
}

void SessionReset::resetAll()
{
    for (const Entry& e : entries()) e.reset();
}

std::vector<std::string> SessionReset::names()
{
    std::vector<std::string> out;
    for (const Entry& e : entries()) out.push_back(e.name);
    return out;
}

}  // namespace bw
