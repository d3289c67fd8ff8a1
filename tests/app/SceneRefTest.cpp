// A REF keeps what it resolved to only while that is still the answer: each
// change to the world below must show in the very next resolution.
#include "app/SceneRef.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace bw::test {
namespace {

class Keeper : public Script {
public:
    ObjRef target;
    List<ObjRef> spares;
    static void bind(Binder<Keeper>& b) { b.field("target", &Keeper::target).field("spares", &Keeper::spares); }
};

class SceneRefCache : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static const bool registered = (TypeRegistry::get().add<Keeper>("Keeper"), true);
        (void)registered;
    }
    void SetUp() override
    {
        Log::get().setEcho(false);
        build();
    }
    void TearDown() override { Log::get().setEcho(true); }

    // Menu/Play, Other, and two Keepers: Keeper1 inactive, Keeper2 active.
    void build()
    {
        world.reset();
        world = std::make_unique<World>();
        World& w = *world;
        menu = w.createObject("Menu");
        play = w.createObject("Play", menu);
        other = w.createObject("Other");
        spare = w.createObject("Keeper1");
        spare->setActive(false);
        spareKeeper = &spare->addComponent<Keeper>();
        spareKeeper->target = other;
        main = w.createObject("Keeper2");
        mainKeeper = &main->addComponent<Keeper>();
        mainKeeper->target = play;
        mainKeeper->spares = List<ObjRef>{other, play};
    }

    // The object's path, or the error.
    std::string seen(const SceneRef& ref)
    {
        const auto r = ref.resolve(*world);
        return r.ok() ? r.object->path() : r.error;
    }

public:  // the cases' changes reach in
    std::unique_ptr<World> world;
    ObjRef menu, play, other, spare, main;
    Keeper* spareKeeper = nullptr;
    Keeper* mainKeeper = nullptr;
};

TEST_F(SceneRefCache, EveryChangeThatMovesTheAnswerIsSeenAtOnce)
{
    struct Case {
        const char* ref;
        const char* before;
        std::function<void(SceneRefCache&)> change;
        const char* after;
    };
    const Case cases[] = {
        {"Menu/Play", "Menu/Play", [](auto& t) { t.play->setName("Stop"); }, "no object 'Menu/Play'"},
        {"Menu/Play", "Menu/Play", [](auto& t) { t.play->setParent({}); }, "no object 'Menu/Play'"},
        {"Menu/Play", "Menu/Play", [](auto& t) { t.world->destroyImmediate(t.play); }, "no object 'Menu/Play'"},
        {"Ghost", "no object 'Ghost'", [](auto& t) { t.world->createObject("Ghost", t.menu); }, "Menu/Ghost"},
        {"Play", "Menu/Play", [](auto& t) { t.play->setName("Stop"); }, "no object 'Play'"},
        {"Menu#0", "Menu/Play", [](auto& t) { t.world->destroyImmediate(t.play); }, "'Menu' has no child #0 (it has 0)"},
        // A script class: its active instance, else its first inactive one.
        {"Keeper", "Keeper2", [](auto& t) { t.main->setActive(false); }, "Keeper1"},
        {"Keeper", "Keeper2", [](auto& t) { t.world->destroyImmediate(t.main); }, "Keeper1"},
        {"Keeper.target", "Menu/Play", [](auto& t) { t.main->setActive(false); }, "Other"},
        // A field is read afresh each time, though nothing else moved.
        {"Keeper.target", "Menu/Play", [](auto& t) { t.mainKeeper->target = t.other; }, "Other"},
        {"Keeper.target", "Menu/Play", [](auto& t) { t.mainKeeper->target = {}; }, "Keeper.target is not set"},
        {"Keeper.spares[1]", "Menu/Play", [](auto& t) { t.mainKeeper->spares.items().pop_back(); },
         "Keeper.spares[1]: index outside a list of 1"},
        {"Keeper.spares[1]", "Menu/Play", [](auto& t) { t.world->destroyImmediate(t.play); },
         "Keeper.spares[1] names an object that has been destroyed"},
    };
    for (const Case& c : cases) {
        build();
        const SceneRef ref = SceneRef::parse(c.ref);
        EXPECT_EQ(seen(ref), c.before) << c.ref;
        EXPECT_EQ(seen(ref), c.before) << c.ref << ", kept";
        c.change(*this);
        EXPECT_EQ(seen(ref), c.after) << c.ref;
    }
}

// A copy taken into another world resolves there, not to the first world's answer.
TEST_F(SceneRefCache, AnotherWorldResolvesAfresh)
{
    const SceneRef ref = SceneRef::parse("Menu/Play");
    EXPECT_EQ(seen(ref), "Menu/Play");
    World second;
    second.createObject("Menu");
    EXPECT_EQ(ref.resolve(second).error, "no object 'Menu/Play'");
}

}  // namespace
}  // namespace bw::test

namespace bw::test {
namespace {

// Child indexes read in one pass: a REF of a million "#0" once took 38 s.
TEST_F(SceneRefCache, AMillionChildIndexesParseInOnePass)
{
    std::string text = "Menu";
    for (int i = 0; i < 1'000'000; ++i) text += "#0";
    EXPECT_EQ(seen(SceneRef::parse(text)), "'Menu/Play' has no child #0 (it has 0)");
}

}  // namespace
}  // namespace bw::test
