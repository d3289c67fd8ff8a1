// Lookups by class: what they answer must be what a dynamic_cast over the
// scene would, however often they are asked and whatever changed between.
#include "platform/runtime/World.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bw;

namespace {

struct Walking : Script {};
struct Running : Walking {};
struct Standing : Script {};
// A second base beside Component: reached by a cross-cast.
struct Noisy {
    virtual ~Noisy() = default;
    int volume = 7;
};
struct Barking : Script, Noisy {};

struct BaseSystem : EngineSystem {};
struct DerivedSystem : BaseSystem {};

TEST(TypeLookup, AnswersAsADynamicCastDoesEveryTimeItIsAsked)
{
    Log::get().setEcho(false);
    World w;
    ObjRef o = w.createObject("O");
    Component& running = o->addComponent<Running>();
    Component& barking = o->addComponent<Barking>();
    Component& standing = o->addComponent<Standing>();
    // Given the type of another class, a component keeps to its own class's answers.
    Component& odd = o->addComponent(std::make_unique<Running>(), TypeRegistry::get().typeOf<Standing>());
    for (int round = 0; round < 2; ++round)  // the first works the answers out, the second reads them
        for (Component* c : {&running, &barking, &standing, &odd}) {
            const std::string what = std::string(c->typeName()) + " in round " + std::to_string(round);
            EXPECT_EQ(c->as<Walking>(), dynamic_cast<Walking*>(c)) << what;
            EXPECT_EQ(c->as<Running>(), dynamic_cast<Running*>(c)) << what;
            EXPECT_EQ(c->as<Standing>(), dynamic_cast<Standing*>(c)) << what;
            EXPECT_EQ(c->as<Noisy>(), dynamic_cast<Noisy*>(c)) << what;
            EXPECT_EQ(c->as<Script>(), dynamic_cast<Script*>(c)) << what;
        }
    EXPECT_EQ(o->getComponent<Noisy>()->volume, 7);
    EXPECT_EQ(o->getComponents<Walking>().size(), 2u);
    EXPECT_EQ(o->getComponent<Standing>(), &standing);
}

TEST(TypeLookup, FirstComponentOfAClassFollowsEveryChangeOfTheScene)
{
    Log::get().setEcho(false);
    World w;
    ObjRef a = w.createObject("A");
    ObjRef b = w.createObject("B");
    ObjRef c = w.createObject("C");
    auto* first = &a->addComponent<Running>();
    auto* second = &b->addComponent<Walking>();
    c->setActive(false);
    auto* third = &c->addComponent<Running>();
    auto found = [&](bool inactiveToo) { return w.findObjectOfType<Walking>(inactiveToo); };

    EXPECT_EQ(found(false), first);
    EXPECT_EQ(found(false), first);  // asked again, kept
    a->setActive(false);
    EXPECT_EQ(found(false), second);
    EXPECT_EQ(found(true), first);
    a->setActive(true);
    EXPECT_EQ(found(false), first);
    w.destroyImmediate(a);
    EXPECT_EQ(found(false), second);
    EXPECT_EQ(found(true), second);
    b->setActive(false);
    EXPECT_EQ(found(false), nullptr);
    c->setActive(true);
    EXPECT_EQ(found(false), third);
    EXPECT_EQ(w.findObjectOfType<Running>(), third);
    w.destroy(c);
    w.step(1.0 / 60);
    EXPECT_EQ(found(false), nullptr);
    EXPECT_EQ(found(true), second);
    ObjRef d = w.createObject("D");
    auto* fourth = &d->addComponent<Walking>();
    EXPECT_EQ(found(false), fourth);
    EXPECT_EQ(w.findObjectsOfType<Walking>(true), (std::vector<Walking*>{second, fourth}));
}

TEST(TypeLookup, SystemOfAClassIsTheFirstAddedThatIsOne)
{
    World w;
    EXPECT_EQ(w.system<BaseSystem>(), nullptr);  // not there yet: asked again once one is
    auto& derived = w.addSystem<DerivedSystem>();
    EXPECT_EQ(w.system<BaseSystem>(), &derived);
    w.addSystem<BaseSystem>();
    EXPECT_EQ(w.system<BaseSystem>(), &derived);
    EXPECT_EQ(w.system<DerivedSystem>(), &derived);
    World other;
    EXPECT_EQ(other.system<BaseSystem>(), nullptr);  // each world keeps its own
    EXPECT_EQ(other.system<BaseSystem>(), nullptr);  // still missing
    auto& late = other.addSystem<DerivedSystem>();
    EXPECT_EQ(other.system<BaseSystem>(), &late);  // missing no longer once one is added
}

}  // namespace
