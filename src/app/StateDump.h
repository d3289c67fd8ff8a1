#pragma once
// A readable picture of the running game, for scenario dumps.
#include "app/GameSession.h"

#include <string>

namespace bw {

// Loaded scene, frame and time, time scale, volume, every active object as
// a path (scene order) and every saved preference, one item a line.
std::string describeState(GameSession& session);

}  // namespace bw
