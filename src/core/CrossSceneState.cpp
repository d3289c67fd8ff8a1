#include "core/CrossSceneState.h"

namespace bw {

int CrossSceneState::LevelNo = 0;
int CrossSceneState::_index = 0;

void CrossSceneState::reset()
{
    LevelNo = 0;
    _index = 0;
}

}  // namespace bw
