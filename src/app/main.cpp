// busway: the game's program. See README.md for the options.
#include "app/App.h"

#include <iostream>

#ifdef BUSWAY_SANITIZED
// A sanitizer report ends the program with an exit code of its own, so it is
// never read as a scenario that merely failed (1) or a bad command line (2).
extern "C" const char* __asan_default_options() { return "exitcode=86"; }
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1:exitcode=87"; }
#endif

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(true);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return bw::runBusway(args, bw::LaunchDefaults::fromEnvironment(), std::cout, std::cerr);
}
