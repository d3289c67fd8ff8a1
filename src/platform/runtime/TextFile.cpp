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

std::string readRegularFile(const std::filesystem::path& file, std::size_t maxBytes)
{
    auto refuse = [&](const std::string& why) { return FileReadError(fmt::format("{}: {}", file.string(), why)); };
    // Non-blocking, so opening a FIFO with no writer returns at once; the
    // type is then judged on what was opened, not on a second look at the path.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw refuse(fmt::format("cannot open the file ({})", std::strerror(errno)));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw refuse(fmt::format("cannot read the file ({})", std::strerror(errno)));
    if (S_ISDIR(st.st_mode)) throw refuse("is a directory, not a file");
    if (!S_ISREG(st.st_mode)) throw refuse("is not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        throw refuse(fmt::format("is {} bytes, more than the {} bytes allowed", st.st_size, maxBytes));

    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw refuse(fmt::format("cannot read the file ({})", std::strerror(errno)));
        if (n == 0) break;  // shrank while being read
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

}  // namespace bw
