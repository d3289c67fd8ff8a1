// Writing the running game's state as sorted lines for scenario dumps.
#include "app/StateDump.h"

#include "app/ScenarioSyntax.h"

#include <fmt/format.h>

namespace bw {

// Objects are listed in the world's own order, and one switched off through a parent is left out
// as well. The text is built in one pass and changes nothing in the session.
std::string describeState(GameSession& session)
{
    World& world = session.world();
    const GameTime& time = world.time();
    std::string out;
    out += fmt::format("scene: {}\n", quote(session.scenes().activeScene()));
    out += fmt::format("frame: {} ({:.3f} s)\n", time.frameCount(), time.realtimeSinceStartup());
    out += fmt::format("timescale: {}\n", time.timeScale());
    out += fmt::format("volume: {}\n", session.volume());
    out += "active objects:\n";
    for (const ObjRef r : world.objects()) {
        const GameObject& o = r.get();
        if (o.activeInHierarchy()) out += fmt::format("  {}\n", o.path());
    }
    out += "prefs:\n";
    for (const auto& [key, value] : session.store().entries()) {
        // Integers are printed bare and texts quoted, so 5 and "5" stay distinct. Any third kind
        // of stored value would make std::get throw.
        if (const int* i = std::get_if<int>(&value))
            out += fmt::format("  {} = {}\n", key, *i);
        else
            out += fmt::format("  {} = {}\n", key, quote(std::get<std::string>(value)));
    }
    return out;
}

}  // namespace bw
