// Commands that show and hide scene objects, as a scene's own button wiring does.
#include "app/SceneCommands.h"
#include "app/SceneRef.h"
#include "app/ScenarioContext.h"
#include "app/ScenarioRegistry.h"

namespace bw {

namespace {

CommandParser setActive(bool active)
{
    return [active](TokenCursor& words, const ScenarioRegistry&) -> Action {
        const SceneRef ref = SceneRef::read(words);
        return [ref, active](ScenarioContext& c) {
            const auto r = ref.resolve(c.world());
            if (!r.ok()) ScenarioContext::fail(r.error);
            r.object->setActive(active);
        };
    };
}

}  // namespace

void addObjectCommands(ScenarioRegistry& r)
{
    r.addCommand("show", setActive(true));
    r.addCommand("hide", setActive(false));
}

}  // namespace bw
