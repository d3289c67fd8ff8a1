#pragma once
// Process-wide state that every new game session starts clear: statics of
// the game's scripts, the player's control scheme, singleton references.
// Each module that keeps such state adds its reset once, when it registers
// its types; the app and the test fixtures call resetAll before a session's
// first scene, so an in-process run starts as a fresh process would.
#include <functional>
#include <string>
#include <vector>

namespace bw {

class SessionReset {
public:
    // Adds a reset under a name; a name added again keeps its first reset.
    static void add(std::string name, std::function<void()> reset);
    // Runs every reset, in the order they were added.
    static void resetAll();
    static std::vector<std::string> names();
};

}  // namespace bw
