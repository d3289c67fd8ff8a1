// Splitting a scenario line into words and reading numbers, names and quoted
// texts from them.
#include "app/ScenarioSyntax.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace bw {

// Cuts a line into tokens that keep both their decoded text and their offsets, so a parser can
// read words one at a time or take back the raw text with its quotes. TokenCursor moves forward
// through these tokens and reports trouble by throwing ScenarioSyntaxError. It holds a view of the
// line, not a copy, so the line must outlive the cursor.
std::vector<Token> tokenize(std::string_view line)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        if (isSpace(line[i])) {
            ++i;
            continue;
        }
        Token t;
        t.begin = i;
        if (line[i] == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash escapes just a quote or another backslash; before other characters
                // it stays in the text, so \n remains two characters.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    t.text += line[i++];
                    continue;
                }
                t.text += c;
            }
            if (!closed) throw ScenarioSyntaxError("a text in quotes is not closed");
            if (i < line.size() && !isSpace(line[i]))
                throw ScenarioSyntaxError(fmt::format("expected a space after {}", quote(t.text)));
        } else {
            while (i < line.size() && !isSpace(line[i])) t.text += line[i++];
        }
        t.end = i;
        tokens.push_back(std::move(t));
    }
    return tokens;
}

std::string quote(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The reference points into the token list, which the cursor leaves unchanged after construction,
// so it stays valid while further words are read.
const Token& TokenCursor::next(std::string_view what)
{
    if (atEnd()) fail(fmt::format("missing {}", what));
    return tokens_[pos_++];
}

double TokenCursor::seconds(std::string_view what)
{
    const Token& t = next(what);
    const auto v = t.quoted ? std::nullopt : parseNumber(t.text);
    // Written as a negated range so that a NaN would fail as well; both limits themselves pass.
    if (!v || !(*v >= 0 && *v <= kMaxScenarioSeconds))
        fail(fmt::format("expected {} in seconds from 0 to {}, found '{}'", what, kMaxScenarioSeconds, t.text));
    return *v;
}

std::optional<double> TokenCursor::optionalSeconds(std::string_view what)
{
    if (atEnd()) return std::nullopt;
    return seconds(what);
}

std::string TokenCursor::rest()
{
    // Starts at the end of the last word read and cuts from the raw line, so quotes and inner
    // spacing survive.
    const std::size_t from = pos_ == 0 ? 0 : tokens_[pos_ - 1].end;
    pos_ = tokens_.size();
    std::string_view r = line_.substr(std::min(from, line_.size()));
    while (!r.empty() && (r.front() == ' ' || r.front() == '\t')) r.remove_prefix(1);
    while (!r.empty() && (r.back() == ' ' || r.back() == '\t' || r.back() == '\r')) r.remove_suffix(1);
    return std::string(r);
}

void TokenCursor::expectEnd() const
{
    if (!atEnd()) fail(fmt::format("unexpected '{}'", tokens_[pos_].text));
}

// For 'until not active Foo' with from = 1 and four words read, the cut runs from offset 6 to 20:
// 'not active Foo'.
std::string TokenCursor::textSince(std::size_t from) const
{
    if (from >= pos_) return {};
    const std::size_t begin = tokens_[from].begin;
    return std::string(line_.substr(begin, tokens_[pos_ - 1].end - begin));
}

void TokenCursor::fail(std::string_view message) const
{
    throw ScenarioSyntaxError(command_.empty() ? std::string(message) : fmt::format("{}: {}", command_, message));
}

std::optional<double> parseNumber(std::string_view text)
{
    // from_chars takes no leading '+', so one is dropped here; '+-5' keeps it and is refused.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end test refuses trailing characters, as in '12px', and isfinite refuses 'inf' and
    // 'nan', which from_chars accepts.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long long> parseInteger(std::string_view text)
{
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // A value beyond long long sets ec, so it gives nullopt and not a wrapped number.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace bw
