// Reading and parsing scene files, syntax errors placed in the text, and a
// cache of parsed files.
#include "platform/scene/SceneFile.h"

#include "platform/runtime/TextFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <unordered_map>

namespace bw {

using json = nlohmann::json;

namespace {

// "<file>:<line>:<column>: <reason>" for a syntax error at `byte` (1-based, as the parser counts).
std::string syntaxError(std::string_view text, std::size_t byte, const std::string& what, const std::string& shownAs)
{
    const std::size_t at = std::min(text.size(), byte > 0 ? byte - 1 : 0);
    const std::string_view before = text.substr(0, at);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t newline = before.rfind('\n');
    const std::size_t column = at - (newline == std::string_view::npos ? 0 : newline + 1) + 1;
    // The parser's own message repeats a position; keep only the reason.
    const std::size_t colon = what.find(": ");
    const std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    return fmt::format("{}:{}:{}: {}", shownAs, line, column, reason);
}

// Lists and objects nested deeper than this are refused, the parse stopping
// at the first: the scene's own objects nest a dozen levels, and far deeper
// values would run the code that walks them (loading, error messages) off
// the stack.
constexpr int kMaxJsonDepth = 256;

void checkNesting(std::string_view text, const std::string& shownAs)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                throw SceneError(syntaxError(text, i + 1, fmt::format("lists and objects nested more than {} deep", kMaxJsonDepth),
                                             shownAs));
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

}  // namespace

std::string readFileText(const std::filesystem::path& file)
{
    // The shipped scenes are some hundred kilobytes; this leaves room for far larger ones.
    constexpr std::size_t kMaxBytes = 64u << 20;
    try {
        return readRegularFile(file, kMaxBytes);
    } catch (const FileReadError& e) {
        throw SceneError(e.what());
    }
}

namespace {

// Turns parser events into objects and components. Each open object or list
// is a frame; values below the keys of objects and components become JSON.
class SceneReader final : public nlohmann::json_sax<json> {
public:
    std::vector<ObjectSpec> objects;
    std::size_t objectCount = 0;
    std::string topProblem;  // the first problem with the top level
    std::size_t errorByte = 0;
    std::string errorText;

    bool null() override { return scalar(json(nullptr)); }
    bool boolean(bool v) override { return scalar(json(v)); }
    bool number_integer(number_integer_t v) override { return scalar(json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(json(v)); }
    bool string(string_t& v) override { return scalar(json(std::move(v))); }
    bool binary(binary_t& v) override { return scalar(json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override;
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override
    {
        errorByte = position;
        errorText = e.what();
        return false;
    }

    bool sawObjects() const { return sawObjects_; }

private:
    // Room for the keys most objects and components have, saving regrowth.
    static constexpr std::size_t kTypicalKeys = 6;
    enum class Kind { Start, Top, ObjectList, Object, ComponentList, Component, Value };
    struct Frame {
        Kind kind;
        SceneEntries* entries = nullptr;             // Object, Component
        std::vector<ObjectSpec>* objects = nullptr;  // ObjectList; Object: its children
        std::vector<ComponentSpec>* components = nullptr;  // ComponentList; Object: its components
        json* value = nullptr;                       // Value: the open array or object
        bool sawComponents = false, sawChildren = false;
    };

    void problem(std::string text)
    {
        if (topProblem.empty()) topProblem = std::move(text);
    }
    bool scalar(json v);
    bool open(bool array);
    bool close()
    {
        stack_.pop_back();
        return true;
    }
    json& slot();

    std::vector<Frame> stack_{Frame{Kind::Start}};
    std::string key_;
    json discard_;
    bool sawObjects_ = false;
};

bool SceneReader::key(string_t& k)
{
    Frame& f = stack_.back();
    if (f.kind == Kind::Object || f.kind == Kind::Component) {
        const bool repeated = f.entries->find(k) != nullptr || (k == "components" && f.sawComponents) ||
                              (k == "children" && f.sawChildren);
        if (repeated && f.entries->duplicateKey.empty()) f.entries->duplicateKey = k;
    } else if (f.kind == Kind::Top) {
        if (k != "objects") problem("unknown top-level key '" + k + "'");
        if (k == "objects" && sawObjects_) problem("\"objects\" is given twice");
        if (k == "objects") sawObjects_ = true;
    }
    key_ = std::move(k);
    return true;
}

// Where a value that is not one of the structural lists goes.
json& SceneReader::slot()
{
    Frame& f = stack_.back();
    switch (f.kind) {
    case Kind::Start:
        problem("expected an object with an \"objects\" list at the top");
        return discard_;
    case Kind::Top:
        if (key_ == "objects") problem("\"objects\" must be a list");
        return discard_;
    case Kind::ObjectList:
        f.objects->emplace_back();
        ++objectCount;
        return f.objects->back().notAnObject.emplace();
    case Kind::ComponentList:
        f.components->emplace_back();
        return f.components->back().notAnObject.emplace();
    case Kind::Object:
    case Kind::Component:
        f.entries->entries.push_back({key_, {}});
        return f.entries->entries.back().value;
    case Kind::Value: break;
    }
    return discard_;
}

bool SceneReader::scalar(json v)
{
    Frame& f = stack_.back();
    if (f.kind != Kind::Value) {
        slot() = std::move(v);
    } else if (f.value->is_array()) {
        f.value->push_back(std::move(v));
    } else {
        (*f.value)[key_] = std::move(v);
    }
    return true;
}

bool SceneReader::open(bool array)
{
    // Too deep: the parse stops here, and the nesting check places the error.
    if (stack_.size() > static_cast<std::size_t>(kMaxJsonDepth)) return false;
    Frame& f = stack_.back();
    Frame next{Kind::Value};
    if (f.kind == Kind::Start && !array) {
        next.kind = Kind::Top;
    } else if (f.kind == Kind::Top && array && key_ == "objects") {
        next = {Kind::ObjectList, nullptr, &objects};
    } else if (f.kind == Kind::ObjectList && !array) {
        f.objects->emplace_back();
        ++objectCount;
        ObjectSpec& o = f.objects->back();
        o.entries.reserve(kTypicalKeys);
        next = {Kind::Object, &o, &o.children, &o.components};
    } else if (f.kind == Kind::ComponentList && !array) {
        f.components->emplace_back();
        f.components->back().entries.reserve(kTypicalKeys);
        next = {Kind::Component, &f.components->back()};
    } else if (f.kind == Kind::Object && array && key_ == "components" && !f.sawComponents) {
        f.sawComponents = true;
        next = {Kind::ComponentList, nullptr, nullptr, f.components};
    } else if (f.kind == Kind::Object && array && key_ == "children" && !f.sawChildren) {
        f.sawChildren = true;
        next = {Kind::ObjectList, nullptr, f.objects};
    } else {
        // A plain value: built as JSON from here down.
        json container = array ? json::array() : json::object();
        if (f.kind != Kind::Value) {
            json& s = slot();
            s = std::move(container);
            next.value = &s;
        } else if (f.value->is_array()) {
            f.value->push_back(std::move(container));
            next.value = &f.value->back();
        } else {
            json& s = (*f.value)[key_];
            s = std::move(container);
            next.value = &s;
        }
    }
    stack_.push_back(next);
    return true;
}

}  // namespace

const json* SceneEntries::find(std::string_view key) const
{
    for (const SceneEntry& e : entries)
        if (e.key == key) return &e.value;
    return nullptr;
}

json parseJsonText(std::string_view text, const std::string& shownAs)
{
    checkNesting(text, shownAs);
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        throw SceneError(syntaxError(text, e.byte, e.what(), shownAs));
    }
}

json readJsonFile(const std::filesystem::path& file)
{
    return parseJsonText(readFileText(file), file.string());
}

SceneFile SceneFile::read(const std::filesystem::path& file)
{
    return parse(readFileText(file), file.string());
}

std::shared_ptr<const SceneFile> SceneFile::readCached(const std::filesystem::path& file)
{
    // The bytes are known by their length and a 64-bit hash, not kept: the
    // shipped scenes' texts would stay in memory for the whole run.
    struct Entry {
        std::size_t size = 0;
        std::size_t hash = 0;
        std::shared_ptr<const SceneFile> scene;
    };
    static std::mutex mutex;
    static std::unordered_map<std::string, Entry> entries;

    const std::string text = readFileText(file);
    const std::size_t hash = std::hash<std::string_view>{}(text);
    const std::string key = file.string();
    {
        std::lock_guard lock(mutex);
        const auto it = entries.find(key);
        if (it != entries.end() && it->second.size == text.size() && it->second.hash == hash) return it->second.scene;
    }
    auto scene = std::make_shared<const SceneFile>(parse(text, key));
    std::lock_guard lock(mutex);
    entries[key] = Entry{text.size(), hash, scene};
    return scene;
}

SceneFile SceneFile::parse(std::string_view text, std::string shownAs)
{
    // Nesting is checked only when the parse stops: the reader stops where
    // lists and objects nest too deep, and a text that nests too deep is
    // refused for that before any syntax error in it.
    SceneReader reader;
    if (!json::sax_parse(text.begin(), text.end(), &reader)) {
        checkNesting(text, shownAs);
        throw SceneError(syntaxError(text, reader.errorByte, reader.errorText, shownAs));
    }
    if (!reader.topProblem.empty()) throw SceneError(shownAs + ": " + reader.topProblem);
    if (!reader.sawObjects()) throw SceneError(shownAs + ": no \"objects\" list");

    SceneFile file;
    file.objects_ = std::move(reader.objects);
    file.objectCount_ = reader.objectCount;
    file.shownAs_ = std::move(shownAs);
    return file;
}

}  // namespace bw
