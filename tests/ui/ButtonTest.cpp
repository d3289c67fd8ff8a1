/*
 * Tests how a Button's onClick list is read from JSON and what a press then does with it. The
 * fixture builds a small object tree and registers the scripts; wire feeds JSON through the
 * registered onClick field, with TinyContext turning target texts into objects, and press runs the
 * resulting calls in order. The scripts note what was called in the shared list behind calls(),
 * which tests compare or clear between presses. Bad wiring must surface as a BindError while
 * reading, whereas trouble during a press goes to the log and does not stop the calls after it.
 */
#include "platform/ui/Button.h"
#include "platform/ui/UiTypes.h"
#include "platform/runtime/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace bw;

namespace {

// One list for the whole process, since the scripts have no link to the fixture. SetUp empties it,
// and a test that presses more than once clears it in between.
std::vector<std::string>& calls()
{
    static std::vector<std::string> c;
    return c;
}

class MainMenu : public Script {
public:
    void LevelSelection(int level) { calls().push_back("LevelSelection(" + std::to_string(level) + ")"); }
    void Open(const std::string& page) { calls().push_back("Open(" + page + ")"); }
    void LoadGame() { calls().push_back("LoadGame"); }
    // Leaves no entry in calls(); its trace is the logged exception.
    void Explode() { throw std::runtime_error("menu broke"); }
    // Wiring finds operations by these names, and the method's signature decides the argument it
    // demands: an integer for LevelSelection, a text for Open, none for LoadGame.
    static void bind(Binder<MainMenu>& b)
    {
        b.op("LevelSelection", &MainMenu::LevelSelection)
            .op("Open", &MainMenu::Open)
            .op("LoadGame", &MainMenu::LoadGame)
            .op("Explode", &MainMenu::Explode);
    }
};

// Shares the operation name LoadGame with MainMenu but records a different text, so a test can
// tell which script a call reached.
class Privacy : public Script {
public:
    void LoadGame() { calls().push_back("Privacy.LoadGame"); }
    static void bind(Binder<Privacy>& b) { b.op("LoadGame", &Privacy::LoadGame); }
};

// Resolves paths from the world's roots and "#id" from a table, as the scene loader would.
class TinyContext : public LoadContext {
public:
    explicit TinyContext(World& w) : world_(w) {}
    std::map<std::string, ObjRef> ids;
    ObjRef resolveObject(const json& value) override
    {
        // A null target resolves to an empty reference and not to an error here, which leaves the
        // complaint "a call's target is null" to the code reading the call.
        if (value.is_null()) return {};
        const std::string text = value.get<std::string>();
        // "#x" looks up the id "x" without the sign; any other text is taken as a path such as
        // "Canvas/Menu". Both throw when nothing matches, so a misspelt target fails at wiring and
        // not at the first press.
        if (text.starts_with('#')) {
            const auto it = ids.find(text.substr(1));
            if (it == ids.end()) throw BindError("no object with id '" + text.substr(1) + "'");
            return it->second;
        }
        const ObjRef found = world_.findByPath(text);
        if (found.isNull()) throw BindError("no object '" + text + "'");
        return found;
    }

private:
    World& world_;
};

// A menu canvas: Canvas/Menu carries MainMenu, Canvas/Menu/Play a button; Consent carries Privacy.
class Buttons : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::get().setEcho(false);
        Log::get().clear();
        calls().clear();
        // The types must be registered before wire runs, because it looks up "Button" by name and
        // uses the result unchecked.
        registerUiTypes();
        TypeRegistry::get().add<MainMenu>("MainMenu");
        TypeRegistry::get().add<Privacy>("Privacy");
        canvas = w.createObject("Canvas");
        menu = w.createObject("Menu", canvas);
        menu->addComponent<MainMenu>();
        consent = w.createObject("Consent");
        consent->addComponent<Privacy>();
        play = w.createObject("Play", menu);
        button = &play->addComponent<Button>();
        // Makes "#x" in the tests' JSON stand for the Consent object.
        ctx.ids["x"] = consent;
    }
    // Reads through the field's registered, type-erased reader, so the registration of onClick is
    // tested along with the parsing.
    void wire(const json& onClick)
    {
        TypeRegistry::get().find("Button")->findField("onClick")->read(button, onClick, ctx);
    }
    // Reads one call into a throwaway ButtonCall, leaving the button untouched, and returns the
    // error text, or "no error" when the read succeeds.
    std::string wiringError(const json& call)
    {
        try {
            ButtonCall c;
            FieldTraits<ButtonCall>::read(c, call, ctx);
        } catch (const BindError& e) {
            return e.what();
        }
        return "no error";
    }

    World w;
    // Keeps a reference to w, so w has to be declared before it and is destroyed after it.
    TinyContext ctx{w};
    ObjRef canvas, menu, consent, play;
    Button* button = nullptr;
};

TEST_F(Buttons, WiredCallsRunInOrderWithTheirArguments)
{
    wire(json::parse(R"([
        {"target": "Canvas/Menu", "script": "MainMenu", "op": "LevelSelection", "arg": 2},
        {"target": "#x", "script": "Privacy", "op": "LoadGame"},
        {"target": "Canvas/Menu", "script": "MainMenu", "op": "Open", "arg": "credits"},
        {"target": "Canvas/Menu", "script": "MainMenu", "op": "LoadGame", "arg": null}
    ])"));
    // The last call's "arg": null counts as no argument, which is why LoadGame accepts it.
    ASSERT_EQ(button->onClick.size(), 4u);
    EXPECT_EQ(button->onClick[1].target.get().typeName(), "Privacy");
    EXPECT_TRUE(button->press());
    EXPECT_EQ(calls(), (std::vector<std::string>{"LevelSelection(2)", "Privacy.LoadGame", "Open(credits)", "LoadGame"}));
    // Seen through the registry, the list appears as its target objects, one per call in order
    // with repeats kept: Menu is listed three times because three calls go to it.
    const FieldValue shown = TypeRegistry::get().find("Button")->findField("onClick")->get(button);
    EXPECT_EQ(std::get<std::vector<ObjRef>>(shown), (std::vector<ObjRef>{menu, consent, menu, menu}));
}

TEST_F(Buttons, PressDoesNothingUnlessActiveEnabledAndInteractable)
{
    wire(json::parse(R"([{"target": "#x", "script": "Privacy", "op": "LoadGame"}])"));
    struct Case {
        const char* state;
        std::function<void()> set, undo;
    };
    // Each state comes with its own undo. The second press in the loop shows that this state alone
    // blocked the first one and that nothing carries over into the next case.
    const Case cases[] = {
        {"its parent inactive", [&] { menu->setActive(false); }, [&] { menu->setActive(true); }},
        {"itself inactive", [&] { play->setActive(false); }, [&] { play->setActive(true); }},
        {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
        {"not interactable", [&] { button->interactable = false; }, [&] { button->interactable = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        calls().clear();
        c.set();
        EXPECT_FALSE(button->press());
        EXPECT_TRUE(calls().empty());
        c.undo();
        EXPECT_TRUE(button->press());
        EXPECT_EQ(calls().size(), 1u);
    }
}

TEST_F(Buttons, ACallThatThrowsIsLoggedAndTheNextStillRuns)
{
    wire(json::parse(R"([
        {"target": "Canvas/Menu", "script": "MainMenu", "op": "Explode"},
        {"target": "#x", "script": "Privacy", "op": "LoadGame"}
    ])"));
    // The result tells whether the button responded, not whether its calls succeeded, so it is
    // true although Explode threw.
    EXPECT_TRUE(button->press());
    EXPECT_EQ(calls(), std::vector<std::string>{"Privacy.LoadGame"});
    EXPECT_EQ(Log::get().errorCount(), 1u);
    EXPECT_TRUE(Log::get().contains("MainMenu on 'Canvas/Menu': Explode threw: menu broke"));

    // A target destroyed since wiring is reported by the button, and skipped.
    w.destroyImmediate(consent);
    Log::get().clear();
    calls().clear();
    EXPECT_TRUE(button->press());
    EXPECT_TRUE(Log::get().contains("Button on 'Canvas/Menu/Play': onClick[1] calls a script that is gone"));
    // The log was cleared after the destruction, so this press accounts for both errors: Explode
    // throwing again and the missing Privacy target.
    EXPECT_EQ(Log::get().errorCount(), 2u);
}

TEST_F(Buttons, BadWiringIsABindErrorSayingWhatIsWrong)
{
    struct Case {
        const char* call;
        std::string error;
    };
    // The error texts are fragments looked for within the message. The value 4294967296 is 2^32,
    // which would become 0 if it were cut to 32 bits instead of being rejected.
    const Case cases[] = {
        {R"({"target": "Canvas/Nowhere", "script": "MainMenu", "op": "LoadGame"})", "no object 'Canvas/Nowhere'"},
        {R"({"target": "#y", "script": "MainMenu", "op": "LoadGame"})", "no object with id 'y'"},
        {R"({"target": "Canvas/Menu", "script": "Privacy", "op": "LoadGame"})", "object 'Canvas/Menu' has no Privacy"},
        {R"({"target": "Canvas/Menu", "script": "Unknown", "op": "LoadGame"})", "object 'Canvas/Menu' has no Unknown"},
        {R"({"target": "Canvas/Menu", "script": "MainMenu", "op": "Fly"})", "MainMenu has no operation 'Fly'"},
        {R"({"target": "Canvas/Menu", "script": "MainMenu", "op": "LevelSelection"})",
         "MainMenu.LevelSelection takes an integer, the wiring gives no argument"},
        {R"({"target": "Canvas/Menu", "script": "MainMenu", "op": "LevelSelection", "arg": "two"})",
         "MainMenu.LevelSelection takes an integer, the wiring gives a text"},
        {R"({"target": "Canvas/Menu", "script": "MainMenu", "op": "LoadGame", "arg": 1})",
         "MainMenu.LoadGame takes no argument, the wiring gives an integer"},
        {R"({"target": "Canvas/Menu", "script": "MainMenu", "op": "LevelSelection", "arg": 2.5})",
         "\"arg\" must be an integer or a text, found a number (2.5)"},
        {R"({"target": "Canvas/Menu", "script": "MainMenu", "op": "LevelSelection", "arg": 4294967296})",
         "\"arg\" 4294967296 is out of range for an integer"},
        {R"({"target": null, "script": "MainMenu", "op": "LoadGame"})", "a call's target is null"},
        {R"({"script": "MainMenu", "op": "LoadGame"})", "a call needs \"target\""},
        {R"({"target": "Canvas/Menu", "op": "LoadGame"})", "a call needs \"script\" as a non-empty text"},
        {R"({"target": "Canvas/Menu", "script": "MainMenu", "op": "LoadGame", "args": 1})",
         "unknown key 'args' in a call (expected target, script, op, arg)"},
        {R"("Canvas/Menu")", "expected a call"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_NE(wiringError(json::parse(c.call)).find(c.error), std::string::npos)
            << "got: " << wiringError(json::parse(c.call));
    }

    // In a list, the error says which entry.
    try {
        // The first entry is valid, so the error has to name the second, and the index counts from
        // zero: "[1]".
        wire(json::parse(R"([{"target": "#x", "script": "Privacy", "op": "LoadGame"},
                             {"target": "#x", "script": "Privacy", "op": "Quit"}])"));
        FAIL();
    } catch (const BindError& e) {
        EXPECT_STREQ(e.what(), "[1]: Privacy has no operation 'Quit'");
    }
}

}  // namespace
