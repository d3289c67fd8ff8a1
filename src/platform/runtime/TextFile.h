#pragma once
// Whole files the game is pointed at (scenes, scripts, settings), read with
// care: only a regular file is read (a FIFO would block, a device or a
// directory never ends or holds no text) and only up to a size limit, so a
// wrong path gets one clear refusal instead of a hang or an exhausted memory.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bw {

class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that could not be written whole; why() is the reason alone.
class FileWriteError : public std::runtime_error {
public:
    FileWriteError(const std::filesystem::path& file, const std::string& why)
        : std::runtime_error(file.string() + ": " + why), why_(why) {}
    const std::string& why() const { return why_; }

private:
    std::string why_;
};

// The file's bytes. Throws FileReadError ("<file>: <why>") when it cannot be
// opened, is not a regular file, is larger than maxBytes or cannot be read.
std::string readRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

// Replaces file with bytes, whole or not at all: they go to a new file
// beside it, every write, the sync and the close are checked, and only then
// is it renamed over file. Throws FileWriteError when any step fails (the
// partial file is removed) or when file exists and is not a regular file.
void writeFileReplacing(const std::filesystem::path& file, std::string_view bytes);

// Appends bytes to file, creating it: only ever a regular file (a FIFO
// would block, a device or a directory is refused), every write checked.
// Throws FileWriteError naming the file and the reason.
void appendToRegularFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace bw
