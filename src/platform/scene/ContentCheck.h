#pragma once
// Checks a loaded scene against what its scripts rely on: every field bound
// with required() set, and every list bound with minCount(n) holding n live
// entries. Each problem is one line naming the script, its object, the field
// and the index, e.g. "GamePlay on 'Controller': Levels[3] is missing".
#include "platform/runtime/World.h"

#include <string>
#include <vector>

namespace bw {

std::vector<std::string> checkContent(const World& world);

}  // namespace bw
