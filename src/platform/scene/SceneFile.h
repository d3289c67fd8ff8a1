#pragma once
// A scene file read and parsed, ready to be built into a world, and the
// error every scene problem is reported with.
//
// Format (content/scenes/<Name>.json):
//   { "objects": [ { "name": "Canvas", "id": "canvas", "tag": "Untagged", "active": true,
//                    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//                    "survivesLoads": false,
//                    "components": [ { "type": "Counter", "enabled": true, "steps": 3 } ],
//                    "children": [ { "name": "Menu" } ] } ] }
// See SceneLoader.h for what each key means. The file is read straight into
// objects and components (keys kept in file order); only component field
// values become JSON values, since field readers take those.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// A scene file (or the build's scene list) that cannot be used. The message
// names the file, then the object, component class and field concerned.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses JSON text; a syntax error becomes a SceneError "<shownAs>:<line>:<column>: <reason>"
// (the column counts bytes, from 1).
nlohmann::json parseJsonText(std::string_view text, const std::string& shownAs);
// The bytes of a file; a SceneError names the file when it cannot be read.
std::string readFileText(const std::filesystem::path& file);
// Reads and parses a JSON file; errors name the file as given.
nlohmann::json readJsonFile(const std::filesystem::path& file);

// One key of an object or component and its value.
struct SceneEntry {
    std::string key;
    nlohmann::json value;
};

// Keys in file order; checked when the scene is built.
struct SceneEntries {
    std::vector<SceneEntry> entries;
    std::string duplicateKey;                  // the first key given twice, if any
    std::optional<nlohmann::json> notAnObject;  // what the list held instead of an object

    const nlohmann::json* find(std::string_view key) const;
};

struct ComponentSpec : SceneEntries {};

struct ObjectSpec : SceneEntries {
    // "components" and "children" given as lists land here; given as
    // anything else they stay among the entries, to be reported.
    std::vector<ComponentSpec> components;
    std::vector<ObjectSpec> children;
};

class SceneFile {
public:
    // Throws SceneError when the file is missing, is not valid JSON or has no "objects" list.
    static SceneFile read(const std::filesystem::path& file);
    // The same, but a file whose bytes are those of its last read here (the
    // same length and 64-bit hash) gives the scene parsed then, without
    // parsing it again (levels reload often).
    static std::shared_ptr<const SceneFile> readCached(const std::filesystem::path& file);
    // The same from text already in memory; shownAs names it in errors.
    static SceneFile parse(std::string_view text, std::string shownAs);

    // The file as errors show it.
    const std::string& shownAs() const { return shownAs_; }
    const std::vector<ObjectSpec>& objects() const { return objects_; }
    // Objects in the file, children included (what a background load paces itself by).
    std::size_t objectCount() const { return objectCount_; }

private:
    SceneFile() = default;

    std::vector<ObjectSpec> objects_;
    std::string shownAs_;
    std::size_t objectCount_ = 0;
};

}  // namespace bw
