// Conditions on the game's state: not, scene, pref, value, log, timescale,
// volume, quit.
#include "app/SceneRef.h"
#include "app/ScenarioContext.h"
#include "app/ScenarioRegistry.h"

#include <fmt/format.h>

#include <cmath>
#include <variant>

namespace bw {

namespace {

// Numbers read from fields and the game compare with this much slack.
bool nearlyEqual(double a, double b)
{
    // The slack is absolute up to a magnitude of 1 and relative above it: 0.5 matches within
    // 0.000001, 2000 within 0.002. The order of a and b does not matter, and NaN equals nothing,
    // since a comparison with NaN is false.
    return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

std::string formatNumber(double v)
{
    // The plain format gives the shortest digits that read back as the same double, so 0.1 is
    // shown as 0.1 and not with a tail of rounding digits.
    return fmt::format("{}", v);
}

// Turns another condition round by swapping Holds and Fails only. An error passes through
// unchanged, so a negated check of a field that cannot be read stays an error and does not count
// as holding.
class Not final : public Condition {
public:
    explicit Not(std::shared_ptr<const Condition> inner) : inner_(std::move(inner)) {}
    CondResult check(ScenarioContext& context) const override
    {
        CondResult r = inner_->check(context);
        if (r.state == CondResult::State::Holds)
            r.state = CondResult::State::Fails;
        else if (r.state == CondResult::State::Fails)
            r.state = CondResult::State::Holds;
        // Apart from the state, the result is the inner one, so the message still tells what was
        // really found.
        return r;
    }
    // The negation is handed down, not worded here. A doubled not therefore flips the flag twice
    // and reads like the plain condition.
    std::string expectation(bool negated) const override { return inner_->expectation(!negated); }

private:
    std::shared_ptr<const Condition> inner_;
};

class SceneIs final : public Condition {
public:
    explicit SceneIs(std::string name) : name_(std::move(name)) {}
    CondResult check(ScenarioContext& context) const override
    {
        const std::string& active = context.session().scenes().activeScene();
        // The active scene is passed along whether or not the names match, because a Not around
        // this condition may turn a match into the failure that gets reported.
        return CondResult::of(active == name_, quote(active));
    }
    std::string expectation(bool negated) const override { return toBe("the scene", quote(name_), negated); }

private:
    std::string name_;
};

// A preference value as scenarios write it: an integer, a text, or absent.
using PrefExpectation = std::variant<std::monostate, int, std::string>;

// Quotes mark texts, which keeps the text '5' apart from the integer 5, and a text that reads
// absent apart from a missing key.
std::string showPref(const PrefExpectation& v)
{
    if (std::holds_alternative<std::monostate>(v)) return "absent";
    if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
    return quote(std::get<std::string>(v));
}

// Brings a stored value into the same variant the scenario's value is parsed into, so the two
// compare with a plain ==. A key the store does not hold becomes monostate, which equals an
// expected absent.
PrefExpectation readPref(const PreferenceStore& store, const std::string& key)
{
    const PreferenceStore::Value* v = store.find(key);
    if (v == nullptr) return std::monostate{};
    if (const int* i = std::get_if<int>(v)) return *i;
    return std::get<std::string>(*v);
}

// Compares a preference by type as well as by value: an expected integer 5 does not match a stored
// text '5', and no slack is given.
class PrefIs final : public Condition {
public:
    PrefIs(std::string key, PrefExpectation value) : key_(std::move(key)), value_(std::move(value)) {}
    CondResult check(ScenarioContext& context) const override
    {
        const PreferenceStore& store = context.session().store();
        const PrefExpectation found = readPref(store, key_);
        // The saved preference is what reached the file: a value the file
        // refused lives only as long as this run. (A write waiting for this
        // frame's commit counts; the frame's end commits it.)
        if (store.refused(key_))
            return CondResult::fails(
                fmt::format("{} in memory only: the save file refused it, so it is not saved", showPref(found)));
        // Variant equality needs the same alternative on both sides before the values are
        // compared, and two monostates are equal.
        return CondResult::of(found == value_, showPref(found));
    }
    std::string expectation(bool negated) const override
    {
        return toBe(fmt::format("pref '{}'", key_), showPref(value_), negated);
    }

private:
    std::string key_;
    PrefExpectation value_;
};

// A field value as scenarios write it: a number, true/false, or a text.
using FieldExpectation = std::variant<double, bool, std::string>;

// Mirrors the forms the parser accepts, so an expectation is shown much as the scenario wrote it,
// with quotes only around texts.
std::string showExpected(const FieldExpectation& v)
{
    if (const double* d = std::get_if<double>(&v)) return formatNumber(*d);
    if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    return quote(std::get<std::string>(v));
}

// Compares a script field with a number, a bool or a text. The type of the expected value decides
// which field types are acceptable: a number takes integer and floating fields, while a bool and a
// text take only their own kind.
class ValueIs final : public Condition {
public:
    ValueIs(MemberName field, FieldExpectation value) : field_(std::move(field)), value_(std::move(value)) {}
    CondResult check(ScenarioContext& context) const override
    {
        std::string error;
        const auto found = readScriptField(context.world(), field_, error);
        // A field that cannot be read is an error with the reader's reason, not a failed
        // comparison, so Not cannot turn it into success.
        if (!found) return CondResult::error(error);
        if (const double* want = std::get_if<double>(&value_)) {
            // An integer field is converted only for the comparison; the message prints the
            // integer itself.
            if (const auto* i = std::get_if<long long>(&*found))
                return CondResult::of(nearlyEqual(static_cast<double>(*i), *want), std::to_string(*i));
            if (const auto* d = std::get_if<double>(&*found)) return CondResult::of(nearlyEqual(*d, *want), formatNumber(*d));
            return mismatch("a number");
        }
        if (const bool* want = std::get_if<bool>(&value_)) {
            if (const auto* b = std::get_if<bool>(&*found)) return CondResult::of(*b == *want, *b ? "true" : "false");
            return mismatch("true or false");
        }
        if (const auto* s = std::get_if<std::string>(&*found))
            return CondResult::of(*s == std::get<std::string>(value_), quote(*s));
        return mismatch("a text");
    }
    std::string expectation(bool negated) const override { return toBe(field_.text(), showExpected(value_), negated); }

private:
    // Reports a type that can never match as an error. As a mere failure it would hold under Not
    // and hide a mistake in the scenario.
    CondResult mismatch(std::string_view given) const
    {
        return CondResult::error(fmt::format("{} is not a field that compares with {}", field_.text(), given));
    }

    MemberName field_;
    FieldExpectation value_;
};

// Looks for a substring, with case counting, in the lines the log holds at the moment of the
// check. It reads the global log, which is why the context goes unused.
class LogContains final : public Condition {
public:
    explicit LogContains(std::string text) : text_(std::move(text)) {}
    CondResult check(ScenarioContext&) const override
    {
        // The search stops at the first match in the log's order, and that whole line is reported,
        // so a negated check shows which line was in the way.
        for (const LogLine& line : Log::get().lines())
            if (line.text.find(text_) != std::string::npos) return CondResult::holds("the line " + quote(line.text));
        return CondResult::fails("no such line");
    }
    std::string expectation(bool negated) const override
    {
        return fmt::format("the log {}to contain {}", negated ? "not " : "", quote(text_));
    }

private:
    std::string text_;
};

// A number the game reports (time scale, volume).
class NumberIs final : public Condition {
public:
    // The reader is a function and not a value, because the number has to be fetched anew at each
    // check; the subject serves only the message.
    NumberIs(std::string subject, double value, std::function<double(ScenarioContext&)> read)
        : subject_(std::move(subject)), value_(value), read_(std::move(read))
    {
    }
    CondResult check(ScenarioContext& context) const override
    {
        const double found = read_(context);
        return CondResult::of(nearlyEqual(found, value_), formatNumber(found));
    }
    std::string expectation(bool negated) const override { return toBe(subject_, formatNumber(value_), negated); }

private:
    std::string subject_;
    double value_;
    std::function<double(ScenarioContext&)> read_;
};

// Only looks at the session's quit request; checking it neither makes nor clears one.
class QuitAsked final : public Condition {
public:
    CondResult check(ScenarioContext& context) const override
    {
        const bool quit = context.session().quitRequested();
        return CondResult::of(quit, quit ? "a quit request" : "no quit request");
    }
    std::string expectation(bool negated) const override
    {
        return negated ? "the game not to have asked to quit" : "the game to have asked to quit";
    }
};

// Reads the expected number for timescale and volume. A quoted token is refused even if its text
// is a number, as in the value condition, where quotes mean a text.
double numberWord(TokenCursor& words, std::string_view what)
{
    const Token& t = words.next(what);
    const auto v = t.quoted ? std::nullopt : parseNumber(t.text);
    if (!v) words.fail(fmt::format("expected {}, found '{}'", what, t.text));
    return *v;
}

}  // namespace

void addStateConditions(ScenarioRegistry& r)
{
    // Parses whatever condition follows and wraps it. For 'not pref coins 5' this parser is
    // entered after 'not', and the registry then reads 'pref' and its two words. It may itself be
    // followed by another not.
    r.addCondition("not", [](TokenCursor& words, const ScenarioRegistry& registry) -> std::unique_ptr<Condition> {
        return std::make_unique<Not>(registry.parseCondition(words));
    });
    r.addCondition("scene", [](TokenCursor& words, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        return std::make_unique<SceneIs>(words.next("a scene name").text);
    });
    r.addCondition("pref", [](TokenCursor& words, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        std::string key = words.next("a preference key").text;
        const Token& v = words.next("a value (an integer, a text in quotes or absent)");
        PrefExpectation value;
        // Quotes are tested first, so a quoted absent or 5 is a text, while the bare words mean a
        // missing key and an integer.
        if (v.quoted) {
            value = v.text;
        } else if (v.text == "absent") {
            value = std::monostate{};
        } else {
            // The integer is parsed wide and checked before it is narrowed, so 2147483648 is
            // refused here and does not wrap to a negative int.
            const auto i = parseInteger(v.text);
            if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max())
                words.fail(fmt::format("expected a 32-bit integer, a text in quotes or absent, found '{}'", v.text));
            value = static_cast<int>(*i);
        }
        return std::make_unique<PrefIs>(std::move(key), std::move(value));
    });
    r.addCondition("value", [](TokenCursor& words, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        const Token& f = words.next("CLASS.FIELD");
        // A quoted word is never taken as a field name, and the text must split into a class and a
        // member around one dot.
        auto field = f.quoted ? std::nullopt : MemberName::parse(f.text);
        if (!field) words.fail(fmt::format("expected CLASS.FIELD, found '{}'", f.text));
        const Token& v = words.next("a value (a number, true, false or a text in quotes)");
        FieldExpectation value;
        if (v.quoted) {
            value = v.text;
        } else if (v.text == "true" || v.text == "false") {
            // The comparison yields a bool, so the variant takes its bool alternative: true for
            // 'true', false for 'false'.
            value = v.text == "true";
        } else if (const auto d = parseNumber(v.text)) {
            value = *d;
        } else {
            words.fail(fmt::format("expected a number, true, false or a text in quotes, found '{}'", v.text));
        }
        return std::make_unique<ValueIs>(std::move(*field), std::move(value));
    });
    r.addCondition("log", [](TokenCursor& words, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        return std::make_unique<LogContains>(words.next("a text to look for").text);
    });
    // The expected number is read while parsing; the lambda reads the world's time scale at each
    // check.
    r.addCondition("timescale", [](TokenCursor& words, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        return std::make_unique<NumberIs>("the time scale", numberWord(words, "a time scale"),
                                          [](ScenarioContext& c) { return c.world().time().timeScale(); });
    });
    r.addCondition("volume", [](TokenCursor& words, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        return std::make_unique<NumberIs>("the volume", numberWord(words, "a volume"),
                                          [](ScenarioContext& c) { return c.session().volume(); });
    });
    // Takes no words of its own and leaves the cursor where it was.
    r.addCondition("quit", [](TokenCursor&, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        return std::make_unique<QuitAsked>();
    });
}

}  // namespace bw
