// Parsing a scenario script into steps and running them in order, stopping at
// the first failure.
#include "app/Scenario.h"

#include <fmt/format.h>

namespace bw {

namespace {

// Why a line is not text a scenario may hold, or empty: a control byte (a
// NUL would cut messages short) or bytes that are not UTF-8, named by value
// and column so nothing raw is echoed back.
std::string notText(std::string_view line)
{
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        const std::string at = fmt::format("byte 0x{:02x} at column {}", c, i + 1);
        if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7f) return at + " is a control character";
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Lead byte: how many continuation bytes follow, and the smallest code point (no overlong forms).
        const int more = c >= 0xc2 && c <= 0xdf ? 1 : c >= 0xe0 && c <= 0xef ? 2 : c >= 0xf0 && c <= 0xf4 ? 3 : -1;
        if (more < 0 || i + static_cast<std::size_t>(more) >= line.size()) return at + " is not UTF-8 text";
        unsigned cp = c & (0x3f >> more);
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(line[i + k]);
            if ((d & 0xc0) != 0x80) return at + " is not UTF-8 text";
            cp = (cp << 6) | (d & 0x3f);
        }
        static constexpr unsigned kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[more] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return at + " is not UTF-8 text";
        i += static_cast<std::size_t>(more) + 1;
    }
    return {};
}

}  // namespace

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
    while (!text.empty() || number == 0) {
        ++number;
        const auto newline = text.find('\n');
        std::string line(text.substr(0, newline));
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        if (const std::string why = notText(line); !why.empty()) throw ScenarioParseError(number, why);
        try {
            std::vector<Token> tokens = tokenize(line);
            if (tokens.empty() || (!tokens.front().quoted && tokens.front().text.front() == '#')) continue;
            TokenCursor words(line, std::move(tokens));
            Action action = registry.parseCommand(words);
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
