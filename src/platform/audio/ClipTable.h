#pragma once
// content/sounds/clips.json: which file each clip name of the scenes plays,
// how it is heard, and the sounds a scene makes beside its audio sources.
#include "platform/audio/WavFile.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bw::sound {

// The part of the bus's engine a driving loop follows.
enum class EngineRole { None, Idle, Drive, Tyres, Wind };

struct ClipInfo {
    std::string file;  // in content/sounds/
    bool music = false;  // the music volume; else the effects volume
    bool spatial = false;  // heard from its object's place; else as if at the listener
    double gain = 1;       // its level in the mix, 0 to 1
    EngineRole engine = EngineRole::None;
};

// A clip heard at an object: looped while the object is active, or once each
// time the object's path follower sets off.
struct Emitter {
    enum class When { Active, Walking };
    std::string object;  // a path from a root
    std::string clip;
    When when = When::Active;
};

struct SceneSounds {
    std::string engineStart, engineStop, brake;  // clip names; empty for none
    std::vector<Emitter> emitters;
};

struct ClipTable {
    std::map<std::string, ClipInfo, std::less<>> clips;
    std::map<std::string, SceneSounds, std::less<>> scenes;
    std::string click;   // played on every button press
    std::string reward;  // played whenever the cash grows
    std::string cashKey = "Total_Cash";

    const ClipInfo* find(std::string_view clip) const;

    // Reads the table; throws AudioError naming the file and the field at fault,
    // also for a clip name used in the table but not listed in it.
    static ClipTable load(const std::filesystem::path& file);
};

}  // namespace bw::sound
