#pragma once
// The words of one scenario line, and the cursor command and condition
// parsers read them with.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// A line that cannot be understood. The driver adds the line number.
class ScenarioSyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Token {
    std::string text;     // quotes removed and escapes (\" and \\) applied
    bool quoted = false;    // written in double quotes
    std::size_t begin = 0;  // offset of the token in its line
    std::size_t end = 0;    // offset just past it
};

// Splits a line into words; a text in double quotes is one word. Throws on
// an unterminated quote.
std::vector<Token> tokenize(std::string_view line);

// "abc" back in quotes with escapes, for messages.
std::string quote(std::string_view text);

// The longest time one command may run: a day of play (5,184,000 frames).
inline constexpr double kMaxScenarioSeconds = 86400;

class TokenCursor {
public:
    TokenCursor(std::string_view line, std::vector<Token> tokens) : line_(line), tokens_(std::move(tokens)) {}

    bool atEnd() const { return pos_ >= tokens_.size(); }
    const Token* peek() const { return atEnd() ? nullptr : &tokens_[pos_]; }
    // The next word; `what` names it in the error when there is none ("wait: missing <what>").
    const Token& next(std::string_view what);
    // The next word as a number of seconds, 0 to kMaxScenarioSeconds.
    double seconds(std::string_view what);
    // A trailing number of seconds, if one is left.
    std::optional<double> optionalSeconds(std::string_view what);
    // Everything after the words read so far, spaces trimmed.
    std::string rest();
    // Throws when words are left over.
    void expectEnd() const;
    // Where the cursor is, and the line's text from the word at `from` up to the cursor.
    std::size_t position() const { return pos_; }
    std::string textSince(std::size_t from) const;

    // The command word, for messages ("wait: ...").
    void setCommand(std::string command) { command_ = std::move(command); }
    const std::string& command() const { return command_; }
    [[noreturn]] void fail(std::string_view message) const;

    // How deeply conditions are nested at the cursor ("not not ...").
    int& nesting() { return nesting_; }

private:
    int nesting_ = 0;
    std::string_view line_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    std::string command_;
};

// Number parsing shared by parsers and conditions; the whole text must be the number.
std::optional<double> parseNumber(std::string_view text);
std::optional<long long> parseInteger(std::string_view text);

}  // namespace bw
