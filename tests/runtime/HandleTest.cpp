/*
 * Checks how handles fail once their target is gone. Objects and components are created in a
 * World, the object or the whole World is destroyed, and the same handles are then asked for state
 * or dereferenced, which must throw MissingReference. List and child indices get the matching
 * treatment with IndexOutOfRange.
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

    // The component handle m is never touched directly; it must fail because its owner was
    // destroyed.
    w.destroyImmediate(o);
    EXPECT_FALSE(o.alive());
    EXPECT_THROW(o->setActive(true), MissingReference);
    EXPECT_THROW(m->enabled(), MissingReference);

    // The slot is reused; the old handle still sees its object gone.
    w.step(1.0 / 60);
    ObjRef again = w.createObject("Other");
    // Equal indices are the point here: the index alone cannot tell the two objects apart, so o
    // must stay dead though its slot is live again.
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

TEST(Handles, EachHandleResolvesInItsOwnWorld)
{
    auto first = std::make_unique<World>();
    World second;
    // The same object slot and generation in both: only the world's slot tells them apart.
    ObjRef a = first->createObject("A");
    ObjRef b = second.createObject("B");
    // These are assertions because the comparisons below prove nothing unless index and generation
    // really coincide.
    ASSERT_EQ(a.index(), b.index());
    ASSERT_EQ(a.generation(), b.generation());
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name(), "A");
    EXPECT_EQ(b->name(), "B");
    EXPECT_EQ(&a->world(), first.get());
    EXPECT_EQ(&b->world(), &second);
    EXPECT_EQ(first->tryGet(b), nullptr) << "a world finds no other world's objects";
    EXPECT_EQ(second.tryGet(a), nullptr);
    CompRef<Marker> m(b->addComponent<Marker>());
    ObjRef child = first->createObject("C", a);
    EXPECT_EQ(child->path(), "A/C");

    // The handles outlive their world here, so resolving them must notice that it is gone rather
    // than reach into it.
    first.reset();
    EXPECT_FALSE(a.alive());
    EXPECT_FALSE(child.alive());
    EXPECT_THROW(a->name(), MissingReference);
    EXPECT_TRUE(b.alive());
    EXPECT_TRUE(m);

    // A world made later takes another slot: the gone world's handles stay gone.
    World third;
    ObjRef c = third.createObject("C");
    EXPECT_EQ(c.index(), a.index());
    EXPECT_FALSE(a.alive());
    EXPECT_EQ(c->name(), "C");
    EXPECT_EQ(b->name(), "B");
}

}  // namespace
