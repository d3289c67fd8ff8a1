// Decoding texture files and uploading them to GL once each.
#include "render/TextureCache.h"
#include "render/Gl.h"

#include "platform/runtime/Log.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bw::render {

namespace {

unsigned makeTexture(int width, int height, const unsigned char* rgba, bool srgb = false)
{
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return id;
}

// Clamps before scaling, so 1.2 becomes 255 and 0.5 rounds to 128.
unsigned char channel(double v)
{
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

}  // namespace

TextureCache::TextureCache()
{
    // White and the placeholder's full and empty channels read alike in
    // either space; as sRGB textures, they are what the scene samples
    // everywhere else, so its shaders need no second variant for them.
    const unsigned char white[4] = {255, 255, 255, 255};
    white_ = makeTexture(1, 1, white, true);
    // One texel needs no filtering; the cheapest sampling keeps untextured pixels cheap.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

TextureCache::~TextureCache()
{
    for (const auto& [file, id] : byFile_)
        if (id != white_ && id != placeholder_) glDeleteTextures(1, &id);
    glDeleteTextures(1, &white_);
    if (placeholder_ != 0) glDeleteTextures(1, &placeholder_);
}

// Magenta and black squares, eight across: no art looks like it, so a texture
// that could not be loaded shows where it is.
unsigned TextureCache::placeholder()
{
    if (placeholder_ != 0) return placeholder_;
    constexpr int kSize = 64, kSquare = 8;
    std::vector<unsigned char> rgba(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool on = ((x / kSquare) + (y / kSquare)) % 2 == 0;
            unsigned char* p = &rgba[(y * kSize + x) * 4];
            p[0] = on ? 255 : 0;
            p[1] = 0;
            p[2] = on ? 255 : 0;
            p[3] = 255;
        }
    placeholder_ = makeTexture(kSize, kSize, rgba.data(), true);
    // Sharp squares at any size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return placeholder_;
}

unsigned TextureCache::upload(int width, int height, const unsigned char* rgba)
{
    const unsigned id = makeTexture(width, height, rgba, true);
    // One texel of one mip level per lookup when seen from afar: a model's
    // tiled textures (facades) cover many pixels, where filtering costs a
    // software renderer dearly; close up they are filtered.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    return id;
}

unsigned TextureCache::glTexture(const Texture* texture)
{
    return find(texture, false);
}

unsigned TextureCache::sceneTexture(const Texture* texture)
{
    return find(texture, true);
}

unsigned TextureCache::find(const Texture* texture, bool srgb)
{
    if (texture == nullptr) return white_;
    // A file drawn both ways (on the interface and on a model) is two textures.
    const std::string key = std::string(srgb ? "s" : "") +
                            (texture->placeholder   ? "!" + texture->resourcePath
                             : texture->file.empty() ? "#" + texture->name
                                                     : texture->file.string());
    if (const auto it = byFile_.find(key); it != byFile_.end()) return it->second;

    unsigned id = white_;
    if (texture->placeholder) {
        id = placeholder();
    } else if (texture->color) {
        const Color c = *texture->color;
        const unsigned char rgba[4] = {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
        id = makeTexture(1, 1, rgba, srgb);
    } else if (!texture->file.empty()) {
        int w = 0, h = 0, n = 0;
        stbi_set_flip_vertically_on_load(1);  // GL's rows start at the bottom
        unsigned char* pixels = stbi_load(texture->file.c_str(), &w, &h, &n, 4);
        if (pixels != nullptr) {
            id = makeTexture(w, h, pixels, srgb);
            stbi_image_free(pixels);
        } else {
            Log::get().errorf("texture '{}' cannot be drawn: {}; drawn as a placeholder", texture->file.string(),
                              stbi_failure_reason());
            id = placeholder();
        }
    }
    byFile_.emplace(key, id);
    return id;
}

}  // namespace bw::render
