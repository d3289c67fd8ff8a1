#pragma once
// Shared assets: textures read from the content folder and named materials.
// A material is one object however many renderers use it, so a change to it
// shows on all of them. The content folder's materials.json, when there is
// one, gives materials their starting look:
//   {"Bus01_Body": {"color": [0.9, 0.6, 0.1]}, "Road": {"texture": "Textures/Road"}}
#include "platform/runtime/Binding.h"
#include "platform/runtime/EngineSystem.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

struct Texture {
    std::string name;            // the file's stem, e.g. "Bus_01_paint"
    std::string resourcePath;    // under content/, without extension; empty when made in code
    std::filesystem::path file;  // what a renderer reads the pixels from; empty when made in code
    int width = 0;
    int height = 0;
    std::optional<Color> color;  // set when the texture is one flat colour
    // Stands in for a file that could not be loaded: drawn as a checker
    // pattern so the fault shows, while the scene goes on.
    bool placeholder = false;
};
using TextureRef = std::shared_ptr<const Texture>;

class Material {
public:
    // The slot mainTexture() reads and writes.
    static constexpr std::string_view mainSlot = "main";

    explicit Material(std::string name) : name_(std::move(name)) {}
    // A copy of other's colour and textures under another name.
    Material(const Material& other, std::string name)
        : name_(std::move(name)), color_(other.color_), textures_(other.textures_) {}

    const std::string& name() const { return name_; }
    Color color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }

    TextureRef mainTexture() const { return texture(mainSlot); }
    void setMainTexture(TextureRef texture) { setTexture(mainSlot, std::move(texture)); }
    // Named texture slots ("main", "detail", ...); a null texture clears the slot.
    void setTexture(std::string_view slot, TextureRef texture);
    TextureRef texture(std::string_view slot) const;  // null when unset
    const std::map<std::string, TextureRef, std::less<>>& textures() const { return textures_; }

private:
    const std::string name_;
    Color color_;
    std::map<std::string, TextureRef, std::less<>> textures_;
};
using MaterialRef = std::shared_ptr<Material>;

enum class TextureStatus { Found, Missing, Refused, Unreadable };

struct TextureLookup {
    TextureRef texture;    // set when found
    TextureStatus status = TextureStatus::Missing;
    std::string problem;   // one sentence naming the path, unless found
};

class Assets : public EngineSystem {
public:
    explicit Assets(std::filesystem::path contentDir);

    const std::filesystem::path& contentDir() const { return contentDir_; }

    // The material of that name, made on first use: as materials.json
    // describes it, else white and untextured.
    // An empty name logs one error and gives null.
    MaterialRef material(std::string_view name);
    MaterialRef findMaterial(std::string_view name) const;  // null when never made

    // A texture by resource path under the content folder ("Textures/Road"):
    // the first of Road.png, Road.jpg, Road.jpeg or Road.json (a description:
    // {"width": 4, "height": 4, "color": "#808080"}). Loaded once, then shared.
    // A path leaving the content folder (absolute, "..", a symlink pointing
    // out) or a file that cannot be read gives the placeholder for that path,
    // with one error naming the file the first time; a missing file logs one
    // info line and gives null.
    TextureRef loadTexture(std::string_view resourcePath);
    // The same without logging, saying what went wrong.
    TextureLookup findTexture(std::string_view resourcePath);

private:
    struct MaterialLook {
        std::optional<Color> color;
        std::string texture;  // resource path; empty for none
    };
    // Reads materials.json; a fault is one error line naming the file and entry.
    void readLooks();
    // The placeholder for a path that was refused or unreadable; the problem is logged once per path.
    TextureRef placeholderFor(std::string_view resourcePath, const std::string& problem);

    const std::filesystem::path contentDir_;
    std::map<std::string, MaterialLook, std::less<>> looks_;
    std::map<std::string, MaterialRef, std::less<>> materials_;
    std::map<std::string, TextureRef, std::less<>> textures_;  // by normalised resource path
    std::map<std::filesystem::path, TextureRef> byFile_;       // one texture per file, however it was named
    std::map<std::string, TextureRef, std::less<>> placeholders_;  // by the path as written
};


// A scene file names a material ("BusBody") or a texture ("Textures/Road"), or null.
template <>
struct FieldTraits<MaterialRef> {
    static std::string kind() { return "material"; }
    static void read(MaterialRef& out, const json& j, LoadContext& ctx);
    static FieldValue get(const MaterialRef& m) { return m ? FieldValue(m->name()) : FieldValue(); }
};

// A missing texture file leaves the field null with one info line (nothing
// is drawn yet, so a scene may name art not made yet); a refused or
// unreadable one gives the placeholder with one error, and the scene loads.
template <>
struct FieldTraits<TextureRef> {
    static std::string kind() { return "texture"; }
    static void read(TextureRef& out, const json& j, LoadContext& ctx);
    static FieldValue get(const TextureRef& t)
    {
        if (!t) return {};
        return t->resourcePath.empty() ? t->name : t->resourcePath;
    }
};

}  // namespace bw
