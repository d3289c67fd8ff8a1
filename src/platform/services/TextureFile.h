#pragma once
// Reading what a texture file says about itself: the size from a PNG or
// JPEG header, or the whole of a small JSON description.
#include "platform/runtime/Math.h"

#include <filesystem>
#include <optional>
#include <string>

namespace bw {

struct TextureFileInfo {
    int width = 0;
    int height = 0;
    std::optional<Color> color;
};

// The file's size (and colour, for a description), or nullopt with why in problem.
std::optional<TextureFileInfo> readTextureFile(const std::filesystem::path& file, std::string& problem);

}  // namespace bw
