#pragma once
// Script: the base of the game's scripts, a component with lifecycle hooks
// plus routines, delayed calls and the engine's clock, all run by its world,
// and the services of that world.
// It names the world without including World.h, so a change to the world's
// header rebuilds only the files that use the world's members themselves.
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/GameTime.h"
#include "platform/runtime/Handle.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Routine.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class Application;
class Assets;
class Audio;
class Device;
class Input;
class PreferenceStore;
class Quality;
class Random;
class RenderSettings;

// Base of the game's scripts: lifecycle hooks plus routines, delayed calls
// and the engine's clock.
class Script : public Component {
public:
    // Starts a routine under a name; it runs at once up to its first wait.
    void startRoutine(std::string name, Routine routine);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    bool isRoutineRunning(std::string_view name) const;
    std::vector<std::string> runningRoutines() const;

    // Runs the bound operation `op` (no argument) after delay seconds of game time.
    void invoke(std::string_view op, double delay);
    // The same, then every rate seconds.
    void invokeRepeating(std::string_view op, double delay, double rate);
    // A delayed call of any function under a name.
    void invokeCall(std::string name, double delay, std::function<void()> fn);
    void cancelInvoke(std::string_view op);
    void cancelInvoke();
    bool isInvoking(std::string_view op) const;

    GameTime& time() const { return clock(); }
    void destroy(ObjRef object) const;
    void dontDestroyOnLoad(ObjRef object) const;

    // The services of the script's world, each defined beside its service;
    // they throw std::logic_error when the world has none.
    Application& application() const;
    Assets& assets() const;
    Audio& audio() const;
    Device& device() const;
    Input& input() const;
    Quality& quality() const;
    Random& randomSource() const;
    RenderSettings& renderSettings() const;
    PreferenceStore& prefs() const;  // the save store
};

}  // namespace bw
