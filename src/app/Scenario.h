#pragma once
// A scenario: a script of commands, one a line, that plays the game as a
// player would and checks what it shows. Blank lines and lines starting
// with '#' are skipped. The whole script is parsed before anything runs.
#include "app/ScenarioContext.h"
#include "app/ScenarioRegistry.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// A line of the script that cannot be understood.
class ScenarioParseError : public std::runtime_error {
public:
    ScenarioParseError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

class Scenario {
public:
    struct Step {
        int line;  // 1-based, in the file
        std::string text;
        Action action;
    };

    // Throws ScenarioParseError at the first line that cannot be understood.
    static Scenario parse(std::string_view text, const ScenarioRegistry& registry);

    const std::vector<Step>& steps() const { return steps_; }

    // Runs every step. On the first failure prints
    // "scenario failed at line N: <what>" (output and log) and returns 1;
    // returns 0 when the script ends.
    int run(ScenarioContext& context) const;

private:
    std::vector<Step> steps_;
};

// "scenario failed at line N: <message>".
std::string scenarioFailureLine(int line, std::string_view message);

}  // namespace bw
