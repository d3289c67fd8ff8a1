// Reading a whole text file safely: regular files only, up to a size limit,
// with errors naming the file.
#include "platform/runtime/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace bw {

// Moves whole files between memory and disk through POSIX calls and accepts regular files only.
// Reading and appending open first and then judge the open descriptor; replacing fills a temporary
// file and renames it over the target as its last step. Transfers loop, because one call may move
// fewer bytes than asked, and go on after a signal interrupts them. Failures surface as
// FileReadError or FileWriteError, with the system's reason where a call failed.
std::string readRegularFile(const std::filesystem::path& file, std::size_t maxBytes)
{
    auto refuse = [&](const std::string& why) { return FileReadError(fmt::format("{}: {}", file.string(), why)); };
    // Non-blocking, so opening a FIFO with no writer returns at once; the
    // type is then judged on what was opened, not on a second look at the path.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw refuse(fmt::format("cannot open the file ({})", std::strerror(errno)));
    // Closes the descriptor on each way out, including the throws below and a failed allocation.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw refuse(fmt::format("cannot read the file ({})", std::strerror(errno)));
    if (S_ISDIR(st.st_mode)) throw refuse("is a directory, not a file");
    if (!S_ISREG(st.st_mode)) throw refuse("is not a regular file");
    // Checked before the buffer is allocated, so an oversized file costs no memory. A file of
    // exactly maxBytes is accepted.
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        throw refuse(fmt::format("is {} bytes, more than the {} bytes allowed", st.st_size, maxBytes));

    // The size is fixed here; bytes added to the file later are not read.
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw refuse(fmt::format("cannot read the file ({})", std::strerror(errno)));
        if (n == 0) break;  // shrank while being read
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the zero filler left when the file ended early: 10 bytes expected and 6 read leaves
    // 6.
    text.resize(got);
    return text;
}

void writeFileReplacing(const std::filesystem::path& file, std::string_view bytes)
{
    // Reads errno when called, so it must come before any other call that could change it.
    auto fail = [&](const std::string& step) { return FileWriteError(file, fmt::format("{}: {}", step, std::strerror(errno))); };
    struct stat st {};
    // A failing stat is let through, as the file may simply not exist yet.
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw FileWriteError(file, S_ISDIR(st.st_mode) ? "is a directory, not a file" : "is not a regular file");

    // rename works only within one file system, hence the same folder. A bare file name has no
    // parent and uses the current one.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::filesystem::path temp;
    int fd = -1;
    // O_EXCL refuses a name already taken, so the number goes up: for a.txt and process 42,
    // .a.txt.42-0.part, then .a.txt.42-1.part. Errors other than a taken name stop the loop at
    // once.
    for (int n = 0; fd < 0; ++n) {
        temp = folder / fmt::format(".{}.{}-{}.part", file.filename().string(), ::getpid(), n);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && (errno != EEXIST || n > 100)) throw fail("cannot create a file beside it");
    }
    auto abandon = [&](const std::string& step) {
        // Built first, because close and unlink may overwrite errno.
        const FileWriteError error = fail(step);
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return error;
    };
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the message.
            if (n == 0) errno = EIO;
            throw abandon("writing failed");
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a full disk only when the data is flushed.
    if (::fsync(fd) != 0) throw abandon("writing failed");
    const int closed = ::close(fd);
    // Cleared before the result is checked, so abandon does not close the descriptor a second
    // time.
    fd = -1;
    if (closed != 0) throw abandon("closing failed");
    // Until this succeeds the old file is untouched; a failure removes the temporary file.
    if (::rename(temp.c_str(), file.c_str()) != 0) throw abandon("cannot replace it");
}

// Writes straight into the file, with O_APPEND placing each write at its current end. Unlike
// writeFileReplacing, a failure midway leaves the bytes already written.
void appendToRegularFile(const std::filesystem::path& file, std::string_view bytes)
{
    auto fail = [&](const std::string& step) { return FileWriteError(file, fmt::format("{}: {}", step, std::strerror(errno))); };
    // Non-blocking, so a FIFO with no reader fails or returns at once instead of hanging the game.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        if (errno == EISDIR) throw FileWriteError(file, "is a directory, not a file");
        // With O_NONBLOCK, opening a FIFO that has no reader fails with ENXIO.
        if (errno == ENXIO) throw FileWriteError(file, "is not a regular file");
        throw fail("cannot open the file");
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw fail("cannot open the file");
    // Catches what did open, such as a FIFO with a reader, before a byte is written.
    if (!S_ISREG(st.st_mode)) throw FileWriteError(file, "is not a regular file");
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            throw fail("writing failed");
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace bw
