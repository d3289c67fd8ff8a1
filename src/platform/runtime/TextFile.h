#pragma once
// Whole files the game is pointed at (scenes, scripts, settings), read with
// care: only a regular file is read (a FIFO would block, a device or a
// directory never ends or holds no text) and only up to a size limit, so a
// wrong path gets one clear refusal instead of a hang or an exhausted memory.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace bw {

class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's bytes. Throws FileReadError ("<file>: <why>") when it cannot be
// opened, is not a regular file, is larger than maxBytes or cannot be read.
std::string readRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace bw
