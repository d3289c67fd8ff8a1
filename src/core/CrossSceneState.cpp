// The values that survive scene loads, and their reset with each session.
#include "core/CrossSceneState.h"

#include "platform/runtime/SessionReset.h"

namespace bw {

int CrossSceneState::LevelNo = 0;
int CrossSceneState::_index = 0;

namespace {
const bool resetWithEachSession = (SessionReset::add("CrossSceneState", &CrossSceneState::reset), true);
}  // namespace

void CrossSceneState::reset()
{
    LevelNo = 0;
    _index = 0;
}

}  // namespace bw
