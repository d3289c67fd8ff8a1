// Files replaced whole or not at all.
#include "platform/runtime/TextFile.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <sstream>

namespace bw {
namespace {

using test::TempDir;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Reads the raw bytes without newline conversion. A file that cannot be opened gives an empty
// string.
std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sorted because directory iteration has no fixed order. A leftover partial file would show up as
// an extra name.
std::vector<std::string> names(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Turns the outcome of a write into text: the error's why(), or "written" when nothing was thrown.
// It also checks that the full message names the target file.
std::string refusal(const fs::path& file, std::string_view bytes)
{
    try {
        writeFileReplacing(file, bytes);
    } catch (const FileWriteError& e) {
        EXPECT_THAT(e.what(), HasSubstr(file.string()));
        return e.why();
    }
    return "written";
}

TEST(WriteFileReplacing, ReplacesTheFileWhole)
{
    TempDir dir;
    writeFileReplacing(dir / "a.png", "first");
    writeFileReplacing(dir / "a.png", "second, longer");
    EXPECT_EQ(contents(dir / "a.png"), "second, longer");
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"a.png"});
}

TEST(WriteFileReplacing, AFailedWriteKeepsTheOldFileAndLeavesNoPart)
{
    TempDir dir;
    writeFileReplacing(dir / "a.png", "old");
    fs::create_directories(dir / "folder.png");

    EXPECT_EQ(refusal("/dev/full", "x"), "is not a regular file");
    EXPECT_EQ(refusal(dir / "folder.png", "x"), "is a directory, not a file");
    EXPECT_THAT(refusal(dir / "missing" / "a.png", "x"), HasSubstr("cannot create a file beside it: No such file"));

    // A disk that fills up part way: the file-size limit refuses writes past 4 KB.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, the oversized write fails with an error the
    // code can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Lowering the soft limit alone leaves the hard limit in place, so the old value can be
    // restored afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 16384 bytes is four times the limit, so the write cannot complete. The result is kept so
    // that limit and signal handler are restored before it is compared.
    const std::string why = refusal(dir / "a.png", std::string(16384, 'p'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(why, "writing failed: File too large");

    EXPECT_EQ(contents(dir / "a.png"), "old");
    // The listing shows that the failed write left no extra file behind.
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"a.png", "folder.png"}));
}

}  // namespace
}  // namespace bw
