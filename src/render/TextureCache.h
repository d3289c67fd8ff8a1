#pragma once
// GL textures for the game's Texture assets, read from their PNG or JPEG
// files once and kept while the cache lives. Needs a current GL context.
#include "platform/services/Assets.h"

#include <map>
#include <string>

namespace bw::render {

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The GL texture for it: a file's pixels, or a texture of one flat colour
    // for a description; a white one for null; a checker pattern for a
    // placeholder or a file that cannot be decoded (with one error line
    // naming the file, once).
    // These textures give the file's values as they are, for the interface,
    // which draws in sRGB.
    unsigned glTexture(const Texture* texture);
    // The same, for the lit scene: an sRGB texture, whose samples are
    // decoded to linear light (and filtered and mipmapped in it).
    unsigned sceneTexture(const Texture* texture);
    unsigned white() const { return white_; }
    // An sRGB GL texture of these RGBA pixels (rows from the top), mipmapped
    // and repeating, for the scene; the caller deletes it.
    unsigned upload(int width, int height, const unsigned char* rgba);

private:
    unsigned find(const Texture* texture, bool srgb);
    unsigned placeholder();

    unsigned white_ = 0;
    unsigned placeholder_ = 0;
    std::map<std::string, unsigned> byFile_;
};

}  // namespace bw::render
