#pragma once
// How scenarios name scene objects and script members.
//
// REF forms:
//   Canvas/Menu/Play    a slash path from a root
//   Play                the first object with that name (inactive included)
//   Menu.playButton     an object field of the script class Menu
//   Menu.pages[2]       one entry of a list-of-objects field
//   REF#k               the k-th child of REF (may repeat: Canvas#0#2)
// A script class means its instance that is active in the scene (the first
// in scene order when several are), else its first inactive instance.
#include "app/ScenarioSyntax.h"
#include "platform/runtime/World.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bw {

// CLASS.MEMBER, as in "Menu.Play" or "Menu.cash".
struct MemberName {
    std::string className;
    std::string member;

    // Null unless text is two identifiers joined by one dot.
    static std::optional<MemberName> parse(std::string_view text);
    std::string text() const { return className + "." + member; }
};

// The instance of a registered script class that scenarios act on, or null
// with why in `error` ("no script class 'Menu'", "no instance of 'Menu' in the scene").
Component* findScript(World& world, std::string_view className, std::string& error);

// A script field's value; statics are read without an instance. Null with
// why in `error`.
std::optional<FieldValue> readScriptField(World& world, const MemberName& field, std::string& error);

class SceneRef {
public:
    // Throws ScenarioSyntaxError for a malformed index ("Canvas#x" is a name;
    // "Menu.pages[x]" is not a reference).
    static SceneRef parse(std::string_view text);
    // The next word of a scenario line as a REF.
    static SceneRef read(TokenCursor& words);

    struct Resolved {
        ObjRef object;      // live when error is empty
        std::string error;  // "no object 'Canvas/Foo'"
        bool ok() const { return error.empty(); }
    };
    Resolved resolve(World& world) const;

    // As written, for messages.
    const std::string& text() const { return text_; }
    // As written, in single quotes.
    std::string shown() const { return "'" + text_ + "'"; }

private:
    Resolved resolveBase(World& world) const;
    Resolved lookUpObject(World& world) const;
    // Why a field's value names no live object.
    std::string fieldError(const FieldValue& value) const;

    // What the last resolution found, kept while the world's objects stand
    // as they were (World::structureVersion): conditions are checked every
    // frame. A field is read again each time; only its script is kept.
    struct Cache {
        const World* world = nullptr;
        std::uint64_t version = 0;
        bool isField = false;                  // CLASS.FIELD of a registered class
        Resolved object;                       // a REF that is not a field
        const FieldBinding* field = nullptr;   // a field REF's field, once found
        const Component* instance = nullptr;   // and the script it is read from
        std::string error;                     // why the field cannot be read
    };
    mutable Cache cache_;

    std::string text_;
    std::string base_;  // the part before any #k
    std::optional<MemberName> field_;
    std::optional<long long> index_;  // [i] of a list field
    std::vector<long long> children_;
};

}  // namespace bw
