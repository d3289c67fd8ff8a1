#pragma once
// The scenario language's words: commands ("wait", "press", ...) and
// conditions ("active", "text", ...), each a parser that checks its words
// before anything runs and returns what to do later. Other modules add
// their own (e.g. "drive", "ad") with addCommand / addCondition.
#include "app/ScenarioSyntax.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bw {

class ScenarioContext;

// A step that did not go as the scenario expected. The message says what was
// expected and what was found; the driver adds the line number.
class ScenarioFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a condition found when checked.
struct CondResult {
    enum class State { Holds, Fails, Error };
    State state = State::Fails;
    // Holds or Fails: what was found ("\"0\"", "inactive"); Error: why it
    // could not be checked ("no object 'Canvas/Foo'").
    std::string found;

    static CondResult holds(std::string found) { return {State::Holds, std::move(found)}; }
    static CondResult fails(std::string found) { return {State::Fails, std::move(found)}; }
    static CondResult error(std::string why) { return {State::Error, std::move(why)}; }
    static CondResult of(bool holds, std::string found) { return {holds ? State::Holds : State::Fails, std::move(found)}; }
    bool held() const { return state == State::Holds; }
};

class Condition {
public:
    virtual ~Condition() = default;
    virtual CondResult check(ScenarioContext& context) const = 0;
    // What holding means, for "expected ..." messages, e.g.
    // "text of 'Canvas/Cash' to be \"500\"" (negated: "... not to be ...").
    virtual std::string expectation(bool negated) const = 0;

    // The condition as written ("scene MainMenu").
    const std::string& source() const { return source_; }
    void setSource(std::string source) { source_ = std::move(source); }

private:
    std::string source_;
};

// "subject to be value", or "subject not to be value".
std::string toBe(std::string_view subject, std::string_view value, bool negated);

class ScenarioRegistry;

// A parsed command, run when its line comes; throws ScenarioFailure.
using Action = std::function<void(ScenarioContext&)>;
// Reads the words after the command word (the cursor is past it) and
// returns the action; throws ScenarioSyntaxError through cursor.fail.
using CommandParser = std::function<Action(TokenCursor& words, const ScenarioRegistry& registry)>;
// Reads the words after the condition word.
using ConditionParser =
    std::function<std::unique_ptr<Condition>(TokenCursor& words, const ScenarioRegistry& registry)>;

class ScenarioRegistry {
public:
    // An empty registry; see withBuiltins().
    ScenarioRegistry() = default;
    // Every command and condition this program knows.
    static ScenarioRegistry withBuiltins();
    // The registry the busway program runs scenarios with. Modules add to it
    // before the run starts.
    static ScenarioRegistry& global();

    // Adds or replaces a word.
    void addCommand(std::string word, CommandParser parser);
    void addCondition(std::string word, ConditionParser parser);
    bool hasCommand(std::string_view word) const { return commands_.find(word) != commands_.end(); }
    bool hasCondition(std::string_view word) const { return conditions_.find(word) != conditions_.end(); }

    // Reads one command line (the cursor at its first word).
    Action parseCommand(TokenCursor& words) const;
    // Reads one condition from the cursor, leaving the words after it.
    std::shared_ptr<const Condition> parseCondition(TokenCursor& words) const;

private:
    std::map<std::string, CommandParser, std::less<>> commands_;
    std::map<std::string, ConditionParser, std::less<>> conditions_;
};

// The built-in words, by group (ScenarioRegistry::withBuiltins adds them all).
void addFlowCommands(ScenarioRegistry& registry);      // wait, until, expect, say, dump, set, background, ...
void addPlayerCommands(ScenarioRegistry& registry);    // press, tap, call
void addDriveCommands(ScenarioRegistry& registry);     // drive until
void addAdCommands(ScenarioRegistry& registry);        // ad watch, ad close; ads shown, banner
void addStateConditions(ScenarioRegistry& registry);   // not, scene, pref, value, log, timescale, volume, quit
void addObjectConditions(ScenarioRegistry& registry);  // active, inactive, interactable, text

}  // namespace bw
