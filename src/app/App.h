#pragma once
// The busway program, callable in-process: tests run it like main does.
#include "app/CommandLine.h"

#include <ostream>
#include <string>
#include <vector>

namespace bw {

// Parses args (without the program name) and runs; what main does.
int runBusway(const std::vector<std::string>& args, const LaunchDefaults& defaults, std::ostream& out,
              std::ostream& err);

// Runs the game: headless frames until it quits or options.frames have run,
// or the scenario given. Scenario output goes to out, the log to err.
int runGame(const AppOptions& options, std::ostream& out, std::ostream& err);

}  // namespace bw
