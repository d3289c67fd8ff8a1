// Conditions on one scene object: active, inactive, interactable, text, material, texture.
#include "app/SceneRef.h"
#include "app/ScenarioContext.h"
#include "app/ScenarioRegistry.h"
#include "platform/services/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

namespace bw {

namespace {

// Active in the scene. An object that is not there is not active, so
// "not active REF" also holds for an object that is gone.
class Active final : public Condition {
public:
    explicit Active(SceneRef ref) : ref_(std::move(ref)) {}
    CondResult check(ScenarioContext& context) const override
    {
        // Resolved afresh on each check, so the condition follows objects that are created or
        // destroyed while until is running frames, and no object pointer is kept between checks.
        const auto r = ref_.resolve(context.world());
        if (!r.ok()) return CondResult::fails(r.error);
        // Takes the parents into account: an object switched on under an inactive parent counts as
        // inactive.
        const bool active = r.object->activeInHierarchy();
        return CondResult::of(active, active ? "active" : "inactive");
    }
    std::string expectation(bool negated) const override { return toBe(ref_.shown(), "active", negated); }

private:
    SceneRef ref_;
};

// There and inactive: a missing object is an error, so a misspelt name
// cannot pass.
class Inactive final : public Condition {
public:
    explicit Inactive(SceneRef ref) : ref_(std::move(ref)) {}
    CondResult check(ScenarioContext& context) const override
    {
        const auto r = ref_.resolve(context.world());
        // An error where Active gives a plain failure, so that expectHolds passes on the reason
        // itself instead of setting it against an expectation.
        if (!r.ok()) return CondResult::error(r.error);
        const bool active = r.object->activeInHierarchy();
        // Only the verdict is turned round; the found text still names the real state, so a failed
        // check reads as expected inactive, found active.
        return CondResult::of(!active, active ? "active" : "inactive");
    }
    std::string expectation(bool negated) const override { return toBe(ref_.shown(), "inactive", negated); }

private:
    SceneRef ref_;
};

// The component T on the object REF names, or an error.
template <typename T>
T* componentOn(ScenarioContext& context, const SceneRef& ref, const char* kind, std::string& error)
{
    // Fills error in both failing cases, object not resolved or component absent, and leaves it
    // alone on success, so callers test the returned pointer. The kind is only used in the message
    // and has to be kept in step with T by hand.
    const auto r = ref.resolve(context.world());
    if (!r.ok()) {
        error = r.error;
        return nullptr;
    }
    T* c = r.object->getComponent<T>();
    if (c == nullptr) error = fmt::format("'{}' has no {}", r.object->path(), kind);
    return c;
}

// Looks at the button's own flag alone. A button on an inactive object, or one whose component is
// disabled, can still pass here although press and tap would refuse it; combine it with active
// when that matters.
class Interactable final : public Condition {
public:
    explicit Interactable(SceneRef ref) : ref_(std::move(ref)) {}
    CondResult check(ScenarioContext& context) const override
    {
        std::string error;
        const Button* button = componentOn<Button>(context, ref_, "Button", error);
        if (button == nullptr) return CondResult::error(error);
        return CondResult::of(button->interactable, button->interactable ? "interactable" : "not interactable");
    }
    std::string expectation(bool negated) const override { return toBe(ref_.shown(), "interactable", negated); }

private:
    SceneRef ref_;
};

// Compares the whole text exactly, with case and spaces counting: "Score 10" does not match "score
// 10" or "Score 10 ".
class TextIs final : public Condition {
public:
    TextIs(SceneRef ref, std::string text) : ref_(std::move(ref)), text_(std::move(text)) {}
    CondResult check(ScenarioContext& context) const override
    {
        std::string error;
        const Text* text = componentOn<Text>(context, ref_, "Text", error);
        if (text == nullptr) return CondResult::error(error);
        // The found text is quoted so that an empty text or a trailing space can be seen in the
        // failure message.
        return CondResult::of(text->text() == text_, quote(text->text()));
    }
    std::string expectation(bool negated) const override
    {
        return toBe("text of " + ref_.shown(), quote(text_), negated);
    }

private:
    SceneRef ref_;
    std::string text_;
};

// The material the object's mesh renderer shows, by name.
class MaterialIs final : public Condition {
public:
    MaterialIs(SceneRef ref, std::string name) : ref_(std::move(ref)), name_(std::move(name)) {}
    CondResult check(ScenarioContext& context) const override
    {
        std::string error;
        const MeshRenderer* mesh = componentOn<MeshRenderer>(context, ref_, "MeshRenderer", error);
        if (mesh == nullptr) return CondResult::error(error);
        const std::string shown = mesh->material ? mesh->material->name() : "no material";
        // The pointer is tested again so that asking for a material called "no material" does not
        // match a renderer that has none.
        return CondResult::of(mesh->material && shown == name_, shown);
    }
    std::string expectation(bool negated) const override
    {
        return toBe("material of " + ref_.shown(), name_, negated);
    }

private:
    SceneRef ref_;
    std::string name_;
};

// The material REF's renderer draws with holds the texture NAME in any of
// its slots; NAME is the texture's file name without extension
// ("Bus02_Body_1") or its resource path ("Textures/Bus02_Body_1").
class TextureIs final : public Condition {
public:
    TextureIs(SceneRef ref, std::string name) : ref_(std::move(ref)), name_(std::move(name)) {}
    CondResult check(ScenarioContext& context) const override
    {
        std::string error;
        const MeshRenderer* renderer = componentOn<MeshRenderer>(context, ref_, "MeshRenderer", error);
        if (renderer == nullptr) return CondResult::error(error);
        // Has to come before the loop, which reads the material's textures through this pointer.
        if (!renderer->material) return CondResult::of(false, "no material");
        // Gathers the slots passed over, for the failure message only. Slots A and B holding X and
        // Y give A = "X", B = "Y".
        std::string held;
        for (const auto& [slot, texture] : renderer->material->textures()) {
            // Either form must match in full; part of a path is not enough. The first slot that
            // matches settles the check, so what was gathered so far is dropped.
            if (texture->name == name_ || texture->resourcePath == name_) return CondResult::of(true, quote(name_));
            held += (held.empty() ? "" : ", ") + slot + " = " + quote(texture->name);
        }
        return CondResult::of(false, fmt::format("material '{}' holds {}", renderer->material->name(),
                                                 held.empty() ? "no texture" : held));
    }
    // Worded by hand because the condition is about holding a texture, which the "to be" form of
    // the other conditions does not fit.
    std::string expectation(bool negated) const override
    {
        return fmt::format("the material of {} {} texture {}", ref_.shown(), negated ? "not to hold" : "to hold",
                           quote(name_));
    }

private:
    SceneRef ref_;
    std::string name_;
};

}  // namespace

// Each parser reads its words in the order they are written, the object first and then the value
// to compare with, and the condition keeps its own copies, so nothing refers back to the cursor
// once parsing is done.
void addObjectConditions(ScenarioRegistry& r)
{
    r.addCondition("active", [](TokenCursor& words, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        return std::make_unique<Active>(SceneRef::read(words));
    });
    r.addCondition("inactive", [](TokenCursor& words, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        return std::make_unique<Inactive>(SceneRef::read(words));
    });
    r.addCondition("interactable", [](TokenCursor& words, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        return std::make_unique<Interactable>(SceneRef::read(words));
    });
    r.addCondition("text", [](TokenCursor& words, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        SceneRef ref = SceneRef::read(words);
        const Token& t = words.next("a text in quotes");
        // Quotes are required even for a single word or a number, so a text showing 5 is written
        // "5". This also lets an empty text be asked for, as "".
        if (!t.quoted) words.fail(fmt::format("expected a text in quotes, found '{}'", t.text));
        return std::make_unique<TextIs>(std::move(ref), t.text);
    });
    r.addCondition("material", [](TokenCursor& words, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        SceneRef ref = SceneRef::read(words);
        // The reference is read in its own statement above because the order in which call
        // arguments are evaluated is not fixed; reading both here could swap the words.
        return std::make_unique<MaterialIs>(std::move(ref), words.next("a material name").text);
    });
    r.addCondition("texture", [](TokenCursor& words, const ScenarioRegistry&) -> std::unique_ptr<Condition> {
        SceneRef ref = SceneRef::read(words);
        // Taken with or without quotes, as the quoted flag is not looked at.
        const Token& t = words.next("a texture name");
        return std::make_unique<TextureIs>(std::move(ref), t.text);
    });
}

}  // namespace bw
