// In sanitizer builds the program ends a sanitizer report with an exit code
// of its own (86 address, 87 undefined behaviour), never 1 or 2. The
// address sanitizer prints its settings on request, which shows the code
// the program set without provoking a fault.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string outputOf(const std::string& command)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return out;
    std::array<char, 4096> buf{};
    while (const std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe.get())) out.append(buf.data(), n);
    return out;
}

// The value the sanitizer's help gives for a flag: "- exitcode ... (Current Value: 86)".
std::string currentValue(const std::string& help, const std::string& flag)
{
    const std::size_t at = help.find("\t" + flag + "\n");
    const std::size_t from = at == std::string::npos ? at : help.find("Current Value: ", at);
    if (from == std::string::npos) return "<not listed>";
    const std::size_t start = from + 15, end = help.find(')', start);
    return help.substr(start, end - start);
}

TEST(SanitizerExit, ReportsEndTheProgramWithTheirOwnCodes)
{
#ifndef BUSWAY_SANITIZED
    GTEST_SKIP() << "not a sanitizer build";
#else
    const std::string busway = BUSWAY_EXE;
    // The undefined-behaviour runtime inside the address one prints no help
    // of its own; its code is set beside this one in main.cpp.
    EXPECT_EQ(currentValue(outputOf("ASAN_OPTIONS=help=1 " + busway + " --help 2>&1"), "exitcode"), "86");
#endif
}

}  // namespace
