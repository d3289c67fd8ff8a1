// The registry of scenario commands and conditions, and the wording of their
// failures.
#include "app/ScenarioRegistry.h"

#include "app/SceneCommands.h"

#include <fmt/format.h>

namespace bw {

// Maps the first word of a command or condition to its parser and runs that parser on the words
// after it. A command must use up its whole line, while a condition leaves the following words to
// its caller. Parsers also receive the registry, so they can read conditions nested in their own
// words.
std::string toBe(std::string_view subject, std::string_view value, bool negated)
{
    return fmt::format("{} {}to be {}", subject, negated ? "not " : "", value);
}

ScenarioRegistry ScenarioRegistry::withBuiltins()
{
    ScenarioRegistry r;
    addFlowCommands(r);
    addPlayerCommands(r);
    addObjectCommands(r);
    addPointerCommands(r);
    addScreenCommands(r);
    addDriveCommands(r);
    addAdCommands(r);
    addStateConditions(r);
    addObjectConditions(r);
    return r;
}

ScenarioRegistry& ScenarioRegistry::global()
{
    // Built on first use and returned by reference, so words added later stay for the next caller.
    static ScenarioRegistry registry = withBuiltins();
    return registry;
}

void ScenarioRegistry::addCommand(std::string word, CommandParser parser)
{
    commands_[std::move(word)] = std::move(parser);
}

void ScenarioRegistry::addCondition(std::string word, ConditionParser parser)
{
    conditions_[std::move(word)] = std::move(parser);
}

Action ScenarioRegistry::parseCommand(TokenCursor& words) const
{
    const Token& word = words.next("command");
    const auto it = word.quoted ? commands_.end() : commands_.find(word.text);
    if (it == commands_.end()) throw ScenarioSyntaxError(fmt::format("unknown command '{}'", word.text));
    // Set before the parser runs so that errors raised through the cursor start with the command
    // word.
    words.setCommand(word.text);
    Action action = it->second(words, *this);
    words.expectEnd();
    return action;
}

std::shared_ptr<const Condition> ScenarioRegistry::parseCondition(TokenCursor& words) const
{
    // Deeper nesting is never meant, and would run the parser (and the
    // checks) off the stack.
    constexpr int kMaxNesting = 16;
    struct Nest {
        int& depth;
        explicit Nest(int& d) : depth(++d) {}
        // Runs on a throw too, so the depth returns to its former value however parsing ends.
        ~Nest() { --depth; }
    } nest(words.nesting());
    // The count includes this condition: the 16th level passes and the 17th fails.
    if (nest.depth > kMaxNesting) words.fail(fmt::format("conditions nested more than {} deep", kMaxNesting));
    // Taken before the condition word is read, so the source text includes that word.
    const std::size_t start = words.position();
    const Token& word = words.next("a condition");
    const auto it = word.quoted ? conditions_.end() : conditions_.find(word.text);
    if (it == conditions_.end()) words.fail(fmt::format("unknown condition '{}'", word.text));
    std::unique_ptr<Condition> condition = it->second(words, *this);
    condition->setSource(words.textSince(start));
    return condition;
}

}  // namespace bw
