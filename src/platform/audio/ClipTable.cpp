// Reading the sound table and checking that every clip it names is listed.
#include "platform/audio/ClipTable.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace bw::sound {

namespace {

using json = nlohmann::json;

// Carries the file's name through the reading, so that a message can lead with the file, then the
// field, then the fault.
class Reader {
public:
    explicit Reader(const std::filesystem::path& file) : file_(file.string()) {}

    // Marked as not returning, which lets callers go on as if the check had passed: text uses its
    // iterator right after a failed test would have thrown, and engineRole ends without a return
    // value.
    [[noreturn]] void fail(const std::string& where, const std::string& why) const
    {
        throw AudioError(fmt::format("{}: {}: {}", file_, where, why));
    }
    std::string text(const json& j, const char* key, const std::string& where, bool required) const
    {
        // An absent optional key gives an empty text. A key that is present is checked even when
        // optional, so "" or null in the file is an error and an empty result can mean nothing but
        // absent.
        const auto it = j.find(key);
        if (it == j.end()) {
            if (required) fail(where, fmt::format("needs \"{}\"", key));
            return {};
        }
        // The type is tested first because get_ref throws the JSON library's own exception on
        // anything but a text, and that would escape as something other than AudioError.
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            fail(where + "." + key, "is not a non-empty text");
        return it->get<std::string>();
    }

private:
    std::string file_;
};

EngineRole engineRole(const Reader& r, const std::string& where, const std::string& name)
{
    // An absent role is no error: the clip plays at its own pitch and level. Names must match
    // exactly, so "Idle" is refused.
    if (name.empty()) return EngineRole::None;
    if (name == "idle") return EngineRole::Idle;
    if (name == "drive") return EngineRole::Drive;
    if (name == "tyres") return EngineRole::Tyres;
    if (name == "wind") return EngineRole::Wind;
    r.fail(where, fmt::format("\"{}\" is not one of idle, drive, tyres, wind", name));
}

}  // namespace

const ClipInfo* ClipTable::find(std::string_view clip) const
{
    // The map's std::less<> lets a string_view be looked up without building a string. The pointer
    // leads into the map and ends with the table or its entry.
    const auto it = clips.find(clip);
    return it == clips.end() ? nullptr : &it->second;
}

ClipTable ClipTable::load(const std::filesystem::path& file)
{
    const Reader r(file);
    std::ifstream in(file);
    if (!in) throw AudioError(fmt::format("{}: cannot be read", file.string()));
    json doc;
    try {
        // The library's exception is turned into AudioError, the one type that installAudio
        // catches.
        doc = json::parse(in);
    } catch (const json::exception& e) {
        throw AudioError(fmt::format("{}: not JSON: {}", file.string(), e.what()));
    }
    if (!doc.is_object()) r.fail("the file", "is not an object");
    // Filled locally and returned at the end, so a fault anywhere leaves the caller with no
    // half-read table. The clips must come first, since the names below are checked against them.
    ClipTable table;
    const auto clips = doc.find("clips");
    if (clips == doc.end() || !clips->is_object()) r.fail("clips", "is missing or not an object");
    for (const auto& [name, entry] : clips->items()) {
        const std::string where = "clips." + name;
        if (!entry.is_object()) r.fail(where, "is not an object");
        ClipInfo info;
        // The name alone is checked here. The mixer opens the file when the clip is first needed.
        info.file = r.text(entry, "file", where, true);
        const std::string channel = r.text(entry, "channel", where, true);
        if (channel != "effects" && channel != "music") r.fail(where + ".channel", "is neither \"effects\" nor \"music\"");
        info.music = channel == "music";
        if (const auto s = entry.find("spatial"); s != entry.end()) {
            if (!s->is_boolean()) r.fail(where + ".spatial", "is not true or false");
            info.spatial = s->get<bool>();
        }
        // Both ends are allowed, so 0 is a valid level and 1.5 is refused; without the key the
        // level stays 1.
        if (const auto g = entry.find("gain"); g != entry.end()) {
            if (!g->is_number() || g->get<double>() < 0 || g->get<double>() > 1) r.fail(where + ".gain", "is not a number 0 to 1");
            info.gain = g->get<double>();
        }
        info.engine = engineRole(r, where + ".engine", r.text(entry, "engine", where, false));
        table.clips.emplace(name, std::move(info));
    }
    // Hands the name back so that it can wrap a read. An empty name passes, because it stands for
    // no sound.
    const auto listed = [&](const std::string& clip, const std::string& where) {
        if (!clip.empty() && table.find(clip) == nullptr) r.fail(where, fmt::format("names clip \"{}\", which clips does not list", clip));
        return clip;
    };
    table.click = listed(r.text(doc, "click", "the file", false), "click");
    table.reward = listed(r.text(doc, "reward", "the file", false), "reward");
    if (const auto scenes = doc.find("scenes"); scenes != doc.end()) {
        if (!scenes->is_object()) r.fail("scenes", "is not an object");
        // An entry without vehicle or emitters is still stored, with empty names and an empty
        // list.
        for (const auto& [scene, entry] : scenes->items()) {
            const std::string where = "scenes." + scene;
            if (!entry.is_object()) r.fail(where, "is not an object");
            SceneSounds sounds;
            if (const auto v = entry.find("vehicle"); v != entry.end()) {
                if (!v->is_object()) r.fail(where + ".vehicle", "is not an object");
                sounds.engineStart = listed(r.text(*v, "start", where + ".vehicle", false), where + ".vehicle.start");
                sounds.engineStop = listed(r.text(*v, "stop", where + ".vehicle", false), where + ".vehicle.stop");
                sounds.brake = listed(r.text(*v, "brake", where + ".vehicle", false), where + ".vehicle.brake");
            }
            if (const auto list = entry.find("emitters"); list != entry.end()) {
                if (!list->is_array()) r.fail(where + ".emitters", "is not a list");
                for (std::size_t i = 0; i < list->size(); ++i) {
                    // Counted from 0: a fault in a scene's third emitter is reported under
                    // emitters[2].
                    const std::string at = fmt::format("{}.emitters[{}]", where, i);
                    const json& e = (*list)[i];
                    if (!e.is_object()) r.fail(at, "is not an object");
                    Emitter emitter;
                    emitter.object = r.text(e, "object", at, true);
                    emitter.clip = listed(r.text(e, "clip", at, true), at + ".clip");
                    // The file has to say it: the struct's default of Active is not used for an
                    // absent key.
                    const std::string when = r.text(e, "when", at, true);
                    if (when == "active") emitter.when = Emitter::When::Active;
                    else if (when == "walking") emitter.when = Emitter::When::Walking;
                    else r.fail(at + ".when", fmt::format("\"{}\" is neither \"active\" nor \"walking\"", when));
                    // The order of the list is kept, and the mixer relies on it to match emitters
                    // with their voices and objects by index.
                    sounds.emitters.push_back(std::move(emitter));
                }
            }
            table.scenes.emplace(scene, std::move(sounds));
        }
    }
    return table;
}

}  // namespace bw::sound
