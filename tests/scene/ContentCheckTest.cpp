/*
 * Sets up one script that breaks its declared field rules in three ways, compares the exact
 * messages of checkContent, then fills the fields properly and expects no message.
 */
#include "platform/scene/ContentCheck.h"

#include <gtest/gtest.h>

using namespace bw;

namespace {

class Indexer : public Script {
public:
    ObjRef panel;
    List<ObjRef> levels;
    static void bind(Binder<Indexer>& b)
    {
        b.field("panel", &Indexer::panel).required().field("levels", &Indexer::levels).minCount(3);
    }
};

TEST(ContentCheck, NamesScriptFieldAndIndex)
{
    TypeRegistry::get().add<Indexer>("Indexer");
    World w;
    ObjRef host = w.createObject("Controller");
    auto& ix = host->addComponent<Indexer>();
    ObjRef a = w.createObject("A");
    ObjRef gone = w.createObject("Gone");
    ix.levels = List<ObjRef>{a, gone};
    // The list still holds the destroyed object, so index 1 counts as not set, while 2 entries
    // against minCount(3) make index 2 missing.
    w.destroyImmediate(gone);
    EXPECT_EQ(checkContent(w), (std::vector<std::string>{"Indexer on 'Controller': panel is not set",
                                                         "Indexer on 'Controller': levels[1] is not set",
                                                         "Indexer on 'Controller': levels[2] is missing (the list has 2)"}));
    ix.panel = a;
    ix.levels = List<ObjRef>{a, a, a};
    EXPECT_TRUE(checkContent(w).empty());
}

}  // namespace
