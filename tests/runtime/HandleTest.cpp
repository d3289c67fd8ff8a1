/*
 * Checks that object and component handles throw MissingReference when empty or after their target
 * is destroyed, and that list and child indexes are range-checked. A handle is resolved in the
 * World that is current when it is used, so a second World hides the objects of the first until
 * the second is gone.
 */
#include "platform/runtime/World.h"

#include <gtest/gtest.h>

using namespace bw;

namespace {

class Marker : public Script {};

TEST(Handles, DestroyedObjectsAndComponentsThrowInsteadOfDangling)
{
    World w;
    ObjRef o = w.createObject("Panel");
    CompRef<Marker> m(o->addComponent<Marker>());
    ObjRef never;
    EXPECT_THROW(never->name(), MissingReference);
    EXPECT_FALSE(never);
    EXPECT_TRUE(m);

    w.destroyImmediate(o);
    EXPECT_FALSE(o.alive());
    EXPECT_THROW(o->setActive(true), MissingReference);
    EXPECT_THROW(m->enabled(), MissingReference);

    // The slot is reused; the old handle still sees its object gone.
    w.step(1.0 / 60);
    ObjRef again = w.createObject("Other");
    // Equal indexes with different liveness show that a handle needs more than the slot index to
    // tell its own object from a later one.
    EXPECT_EQ(again.index(), o.index());
    EXPECT_FALSE(o.alive());
    EXPECT_TRUE(again.alive());
}

TEST(Handles, ListsCheckEveryIndex)
{
    List<int> l{1, 2, 3};
    EXPECT_EQ(l[2], 3);
    EXPECT_THROW(l[3], IndexOutOfRange);
    EXPECT_THROW(l[-1], IndexOutOfRange);
    try {
        l[7];
    } catch (const IndexOutOfRange& e) {
        EXPECT_STREQ(e.what(), "index 7 outside a list of 3");
    }
    World w;
    ObjRef p = w.createObject("P");
    w.createObject("C", p);
    EXPECT_NO_THROW(p->child(0));
    EXPECT_THROW(p->child(1), IndexOutOfRange);
}

TEST(Handles, HandlesResolveInTheCurrentWorld)
{
    auto outer = std::make_unique<World>();
    ObjRef o = outer->createObject("A");
    {
        World inner;
        EXPECT_FALSE(o.alive()) << "the inner world is current";
    }
    EXPECT_TRUE(o.alive());
}

}  // namespace
