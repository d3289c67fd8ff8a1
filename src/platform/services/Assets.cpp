// Loading textures from the content folder and the shared materials table.
#include "platform/services/Assets.h"

#include "platform/services/ServiceLookup.h"
#include "platform/services/TextureFile.h"
#include "platform/runtime/TextFile.h"

#include <algorithm>
#include <fstream>
#include <array>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace bw {

namespace {

// Turns names into shared objects, with caches so that each material and each texture file exists
// once. A texture path is first checked as text, then looked up by its normalised form, and only
// then searched for on disk, where the real file must lie inside the content folder. findTexture
// reports the outcome and loadTexture turns it into a texture, a placeholder or null. Materials
// start from the looks read once in the constructor and load their textures on first use. Scene
// fields come in through the FieldTraits readers at the end.
constexpr std::array<std::string_view, 4> kTextureExtensions{".png", ".jpg", ".jpeg", ".json"};

TextureLookup failed(TextureStatus status, std::string problem)
{
    return {nullptr, status, std::move(problem)};
}

// Why a resource path is refused before touching the disk, or empty.
std::string lexicalRefusal(std::string_view path)
{
    if (path.empty()) return "it is empty";
    for (const unsigned char c : path) {
        if (c < 0x20 || c == 0x7f) return "it contains a control character";
        if (c == '\\') return "it contains a backslash (write paths with '/')";
    }
    const fs::path p(path);
    if (p.is_absolute() || p.has_root_path()) return "it is absolute; resource paths are relative to content/";
    // Whole path parts are compared, so a file named "a..b" passes while "a/../b" does not. This
    // has to come before findTexture normalises the path, which would fold "a/../b" into "b" and
    // hide the climb.
    for (const auto& part : p)
        if (part == "..") return "it climbs out with '..'";
    return {};
}

// Compares part by part, not as text, so "/data/content2/x" is not within "/data/content". Both
// paths must already be canonical, since a symlink or ".." left in either would make the answer
// meaningless.
bool isWithin(const fs::path& root, const fs::path& file)
{
    const auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return r == root.end();
}

}  // namespace

void Material::setTexture(std::string_view slot, TextureRef texture)
{
    // Null is never stored, so textures() lists only slots that hold a texture.
    if (!texture) {
        if (const auto it = textures_.find(slot); it != textures_.end()) textures_.erase(it);
        return;
    }
    textures_.insert_or_assign(std::string(slot), std::move(texture));
}

TextureRef Material::texture(std::string_view slot) const
{
    const auto it = textures_.find(slot);
    return it == textures_.end() ? nullptr : it->second;
}

// Colours in materials.json are read with the scene files' colour syntax; there is nothing to refer to.
class NoObjects : public LoadContext {
public:
    ObjRef resolveObject(const json&) override { throw BindError("a material cannot refer to objects"); }
};

Assets::Assets(fs::path contentDir) : contentDir_(std::move(contentDir))
{
    readLooks();
}

void Assets::readLooks()
{
    const fs::path file = contentDir_ / "materials.json";
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    // The shipped table is a few kilobytes.
    constexpr std::size_t kMaxBytes = 4u << 20;
    std::string text;
    try {
        text = readRegularFile(file, kMaxBytes);
    } catch (const FileReadError& e) {
        log().errorf("{}; materials start white", e.what());
        return;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // check handles.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        log().errorf("{}: not a JSON object of materials; materials start white", file.string());
        return;
    }
    NoObjects none;
    for (const auto& [name, entry] : j.items()) {
        // Filled in full before it is stored, so one bad key drops the whole entry and that
        // material starts white; the other entries are still read.
        MaterialLook look;
        try {
            if (!entry.is_object()) throw BindError("expected an object with color and texture");
            for (const auto& [key, value] : entry.items()) {
                if (key == "color") {
                    Color c;
                    FieldTraits<Color>::read(c, value, none);
                    look.color = c;
                } else if (key == "texture" && value.is_string()) {
                    look.texture = value.get<std::string>();
                } else {
                    throw BindError("unknown key '" + key + "' (expected color, or texture as a resource path)");
                }
            }
        } catch (const BindError& e) {
            log().errorf("{}: material '{}': {}", file.string(), name, e.what());
            continue;
        }
        looks_.insert_or_assign(name, std::move(look));
    }
}

MaterialRef Assets::material(std::string_view name)
{
    if (name.empty()) {
        log().error("Assets: a material needs a name");
        return nullptr;
    }
    auto it = materials_.find(name);
    if (it != materials_.end()) return it->second;
    auto made = std::make_shared<Material>(std::string(name));
    if (const auto look = looks_.find(name); look != looks_.end()) {
        if (look->second.color) made->setColor(*look->second.color);
        // A missing file gives null here, which leaves the slot unset, while a refused or
        // unreadable one puts the placeholder on the material. Either result stays, because later
        // calls return the cached material without trying again.
        if (!look->second.texture.empty()) made->setMainTexture(loadTexture(look->second.texture));
    }
    return materials_.emplace(std::string(name), std::move(made)).first->second;
}

MaterialRef Assets::findMaterial(std::string_view name) const
{
    const auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second;
}

TextureLookup Assets::findTexture(std::string_view resourcePath)
{
    const std::string shown(resourcePath);
    if (const std::string why = lexicalRefusal(resourcePath); !why.empty())
        return failed(TextureStatus::Refused, "texture path '" + shown + "' is refused: " + why);

    // Normalising makes "Textures//Road" and "Textures/./Road" share the key "Textures/Road". An
    // extension stays in the key, so "Textures/Road.png" is a second key that byFile_ joins to the
    // same texture.
    const fs::path relative = fs::path(resourcePath).lexically_normal();
    const std::string key = relative.generic_string();
    if (const auto it = textures_.find(key); it != textures_.end()) return {it->second, TextureStatus::Found, {}};

    std::error_code ec;
    // The root is resolved too, so that a content folder reached through a symlink still compares
    // equal with the resolved files below it.
    const fs::path root = fs::canonical(contentDir_, ec);
    if (ec)
        return failed(TextureStatus::Missing,
                      "texture '" + shown + "' not found: the content folder '" + contentDir_.string() + "' is missing");

    // A path written with its extension is tried as it is first.
    std::vector<fs::path> candidates;
    const std::string ext = relative.extension().string();
    if (std::find(kTextureExtensions.begin(), kTextureExtensions.end(), ext) != kTextureExtensions.end())
        candidates.push_back(relative);
    // The extension is appended, not replaced: "Road.v2" is tried as "Road.v2.png", where
    // replacing would look for "Road.png".
    for (const auto e : kTextureExtensions) candidates.push_back(fs::path(key + std::string(e)));

    for (const auto& candidate : candidates) {
        const fs::path file = root / candidate;
        if (!fs::exists(file, ec)) continue;
        // Resolves symlinks so that the check sees where the file really is. A candidate that
        // exists but fails a check ends the search; "Road.jpg" is not tried when "Road.png" is
        // refused or unreadable.
        const fs::path real = fs::canonical(file, ec);
        if (ec || !isWithin(root, real))
            return failed(TextureStatus::Refused,
                          "texture path '" + shown + "' is refused: it leads outside the content folder");
        if (!fs::is_regular_file(real, ec))
            return failed(TextureStatus::Unreadable,
                          "texture '" + shown + "': '" + candidate.generic_string() + "' is not a file");
        // Another spelling or a symlink led to a file already loaded. The new key is remembered,
        // but the texture keeps the name and resource path of the first request.
        if (const auto same = byFile_.find(real); same != byFile_.end()) {
            textures_.emplace(key, same->second);
            return {same->second, TextureStatus::Found, {}};
        }
        std::string problem;
        // Failures are not cached, so a file mended while the game runs is read by the next
        // lookup.
        const auto info = readTextureFile(real, problem);
        if (!info)
            return failed(TextureStatus::Unreadable,
                          "texture '" + shown + "': '" + candidate.generic_string() + "' is unreadable: " + problem);
        auto texture = std::make_shared<Texture>();
        texture->name = relative.stem().string();
        texture->resourcePath = key;
        texture->file = real;
        texture->width = info->width;
        texture->height = info->height;
        texture->color = info->color;
        textures_.emplace(key, texture);
        byFile_.emplace(real, texture);
        return {texture, TextureStatus::Found, {}};
    }
    return failed(TextureStatus::Missing,
                  "texture '" + shown + "' not found under the content folder (tried .png, .jpg, .jpeg, .json)");
}

// Asks findTexture every time, even for a path that has a placeholder, so a lookup that now
// succeeds wins over the earlier placeholder. A missing file is searched for and logged again on
// each call.
TextureRef Assets::loadTexture(std::string_view resourcePath)
{
    TextureLookup found = findTexture(resourcePath);
    switch (found.status) {
    case TextureStatus::Found: return found.texture;
    case TextureStatus::Missing: log().info("Assets: " + found.problem); break;
    case TextureStatus::Refused:
    case TextureStatus::Unreadable: return placeholderFor(resourcePath, found.problem);
    }
    return nullptr;
}

TextureRef Assets::placeholderFor(std::string_view resourcePath, const std::string& problem)
{
    // Returning before the log line is what keeps it to one error per path, even if the path later
    // fails for a different reason.
    if (const auto it = placeholders_.find(resourcePath); it != placeholders_.end()) return it->second;
    log().errorf("Assets: {}; drawn as a placeholder", problem);
    auto texture = std::make_shared<Texture>();
    texture->name = fs::path(resourcePath).stem().string();
    texture->resourcePath = std::string(resourcePath);
    texture->width = texture->height = 64;
    texture->placeholder = true;
    return placeholders_.emplace(std::string(resourcePath), std::move(texture)).first->second;
}

Assets& Script::assets() const
{
    return requireService<Assets>(world(), "Assets");
}

namespace {

// Scene files are read into a world whose services must be installed.
Assets& assetsForField(LoadContext& ctx)
{
    const World* w = ctx.world();
    Assets* a = w != nullptr ? w->system<Assets>() : nullptr;
    // Thrown as a BindError like any other bad field; the Assets service has to be in the world
    // before a scene that names materials or textures is read.
    if (a == nullptr) throw BindError("no Assets service in this world to look assets up in");
    return *a;
}

}  // namespace

void FieldTraits<MaterialRef>::read(MaterialRef& out, const json& j, LoadContext& ctx)
{
    if (j.is_null()) {
        out = nullptr;
        return;
    }
    // An empty name is rejected as a wrong value here, so material() is not asked for one and does
    // not return null to the field.
    if (!j.is_string() || j.get_ref<const std::string&>().empty()) throwFieldType("a material name", j);
    out = assetsForField(ctx).material(j.get_ref<const std::string&>());
}

void FieldTraits<TextureRef>::read(TextureRef& out, const json& j, LoadContext& ctx)
{
    if (j.is_null()) {
        out = nullptr;
        return;
    }
    // Only the type is checked; an empty path goes on to loadTexture, which refuses it and gives a
    // placeholder.
    if (!j.is_string()) throwFieldType("a texture path", j);
    out = assetsForField(ctx).loadTexture(j.get_ref<const std::string&>());
}

}  // namespace bw
