// busway: the game's program. See README.md for the options.
#include "app/App.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(true);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return bw::runBusway(args, bw::LaunchDefaults::fromEnvironment(), std::cout, std::cerr);
}
