#pragma once
// Script: the base of the game's scripts, a component with lifecycle hooks
// plus routines, delayed calls and the engine's clock, all run by its world.
#include "platform/runtime/World.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// Base of the game's scripts: lifecycle hooks plus routines, delayed calls
// and the engine's clock.
class Script : public Component {
public:
    // Starts a routine under a name; it runs at once up to its first wait.
    void startRoutine(std::string name, Routine routine) { world().startRoutine(*this, std::move(name), std::move(routine)); }
    void stopRoutine(std::string_view name) { world().stopRoutines(*this, name); }
    void stopAllRoutines() { world().stopRoutines(*this, {}); }
    bool isRoutineRunning(std::string_view name) const { return world().isRoutineRunning(*this, name); }
    std::vector<std::string> runningRoutines() const { return world().routineNames(*this); }

    // Runs the bound operation `op` (no argument) after delay seconds of game time.
    void invoke(std::string_view op, double delay);
    // The same, then every rate seconds.
    void invokeRepeating(std::string_view op, double delay, double rate);
    // A delayed call of any function under a name.
    void invokeCall(std::string name, double delay, std::function<void()> fn)
    {
        world().invoke(*this, std::move(name), delay, 0, std::move(fn));
    }
    void cancelInvoke(std::string_view op) { world().cancelInvoke(*this, op); }
    void cancelInvoke() { world().cancelInvoke(*this, {}); }
    bool isInvoking(std::string_view op) const { return world().isInvoking(*this, op); }

    GameTime& time() const { return world().time(); }
    void destroy(ObjRef object) const { world().destroy(object); }
    void dontDestroyOnLoad(ObjRef object) const { world().dontDestroyOnLoad(object); }
};

}  // namespace bw
