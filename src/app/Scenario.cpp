// Parsing a scenario script into steps and running them in order, stopping at
// the first failure.
#include "app/Scenario.h"

#include <fmt/format.h>

namespace bw {

// Splits a script into lines, has the registry turn each command line into an Action, and later
// calls those actions in script order. A syntax error surfaces as a ScenarioParseError carrying
// the line number, while a failing step ends the run with a printed and logged message.
std::string scenarioFailureLine(int line, std::string_view message)
{
    return fmt::format("scenario failed at line {}: {}", line, message);
}

Scenario Scenario::parse(std::string_view text, const ScenarioRegistry& registry)
{
    Scenario scenario;
    int number = 0;
    // The number test lets an empty script through once, where its empty line is skipped; a final
    // newline adds no extra line.
    while (!text.empty() || number == 0) {
        ++number;
        const auto newline = text.find('\n');
        std::string line(text.substr(0, newline));
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        try {
            std::vector<Token> tokens = tokenize(line);
            if (tokens.empty() || (!tokens.front().quoted && tokens.front().text.front() == '#')) continue;
            TokenCursor words(line, std::move(tokens));
            Action action = registry.parseCommand(words);
            // The line is copied, not moved, since the cursor still holds a view of it.
            scenario.steps_.push_back({number, line, std::move(action)});
        } catch (const ScenarioSyntaxError& e) {
            throw ScenarioParseError(number, e.what());
        }
    }
    return scenario;
}

int Scenario::run(ScenarioContext& context) const
{
    for (const Step& step : steps_) {
        std::string failure;
        try {
            step.action(context);
        } catch (const ScenarioFailure& e) {
            // This handler must precede the std::exception one, which would also catch a
            // ScenarioFailure.
            failure = e.what();
        } catch (const std::exception& e) {
            failure = fmt::format("'{}' stopped: {}", step.text, e.what());
        }
        if (!failure.empty()) {
            const std::string line = scenarioFailureLine(step.line, failure);
            context.out() << line << '\n';
            Log::get().error(line);
            return 1;
        }
    }
    return 0;
}

}  // namespace bw
