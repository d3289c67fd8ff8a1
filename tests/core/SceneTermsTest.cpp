// The scene vocabulary on a bare world: timed showing, showing parts of a
// list, and a trigger table's rows.
#include "core/SceneTerms.h"
#include "support/RunGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw::test {
namespace {

// A bus script with a trigger table: a stop, a row with steps only, and a
// row whose steps come before its routine.
class Bus : public Script {
public:
    std::vector<std::string> log;

    Routine Stop()
    {
        log.push_back("stop starts");
        co_await wait(1);
        log.push_back("stop ends");
    }

    using Row = TriggerRow<Bus>;
    static std::span<const Row> rows()
    {
        static const Row table[] = {
            {"Stop", 5, {}, BW_NAMED_ROUTINE(Bus, Stop)},
            {"Marker", 0, [](Bus& b, GameObject&) { b.log.push_back("marker"); }},
            {"Both", 0, [](Bus& b, GameObject&) { b.log.push_back("steps"); }, BW_NAMED_ROUTINE(Bus, Stop)},
        };
        return table;
    }
};

class SceneTerms : public ::testing::Test {
protected:
    void SetUp() override
    {
        TypeRegistry::get().add<Bus>("SceneTermsBus");
        Log::get().setEcho(false);
    }
    void TearDown() override { Log::get().setEcho(true); }

    ObjList objects(int n)
    {
        ObjList list;
        for (int i = 0; i < n; ++i) list.push_back(world.createObject("O" + std::to_string(i)));
        return list;
    }
    static std::string shown(const ObjList& list)
    {
        std::string s;
        for (const ObjRef& o : list) s += o->activeSelf() ? '1' : '0';
        return s;
    }

    World world;
};

TEST_F(SceneTerms, ShowForShowsAtOnceAndHidesAfterItsSecondsOfGameTime)
{
    ObjRef panel = world.createObject("Panel");
    ObjList panels = objects(2);
    hide(panel);
    hide(panels);
    Bus& owner = world.createObject("Owner")->addComponent<Bus>();

    owner.startRoutine("Panel", showFor(panel, 2));
    owner.startRoutine("Panels", showFor(panels, 1));
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(shown(panels), "11");
    runGameTime(world, 0.9);
    EXPECT_EQ(shown(panels), "11");
    runGameTime(world, 0.2);
    EXPECT_EQ(shown(panels), "00");
    EXPECT_TRUE(panel->activeSelf());
    runGameTime(world, 1.0);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(owner.runningRoutines().empty());
}

TEST_F(SceneTerms, PartsOfAListChangeInTheOrderGivenUpToABadIndex)
{
    ObjList list = objects(6);
    hide(list);
    show(list, {4, 1});
    EXPECT_EQ(shown(list), "010010");
    showRange(list, 2, 3);
    EXPECT_EQ(shown(list), "011110");
    hideRange(list, 1, 2);
    EXPECT_EQ(shown(list), "000110");
    // Each index is taken in turn: the ones before a bad index have changed.
    EXPECT_THROW(show(list, {0, 9, 5}), IndexOutOfRange);
    EXPECT_EQ(shown(list), "100110");
    EXPECT_THROW(hideRange(list, 3, 6), IndexOutOfRange);
    EXPECT_EQ(shown(list), "100000");
}

TEST_F(SceneTerms, ATriggerRowActsOnItsTagOnly)
{
    ObjRef busObject = world.createObject("Bus");
    Rigidbody& body = busObject->addComponent<Rigidbody>();
    Bus& bus = busObject->addComponent<Bus>();
    const auto volume = [&](const char* tag) -> GameObject& {
        ObjRef v = world.createObject(std::string("Volume ") + tag);
        v->setTag(tag);
        return *v;
    };

    GameObject& other = volume("Other");
    enterVolume(bus, Bus::rows(), other);
    EXPECT_TRUE(bus.log.empty());
    EXPECT_EQ(body.drag, 0);

    // A row without a drag leaves the bus and the volume alone.
    GameObject& marker = volume("Marker");
    enterVolume(bus, Bus::rows(), marker);
    EXPECT_EQ(bus.log, std::vector<std::string>{"marker"});
    EXPECT_TRUE(marker.activeSelf());
    EXPECT_EQ(body.drag, 0);

    // A stop holds the bus, hides its volume and starts its routine under its name.
    bus.log.clear();
    GameObject& stop = volume("Stop");
    enterVolume(bus, Bus::rows(), stop);
    EXPECT_EQ(body.drag, 5);
    EXPECT_FALSE(stop.activeSelf());
    EXPECT_TRUE(bus.isRoutineRunning("Stop"));
    EXPECT_EQ(bus.log, std::vector<std::string>{"stop starts"});

    // The row's steps run before its routine starts.
    bus.log.clear();
    enterVolume(bus, Bus::rows(), volume("Both"));
    EXPECT_EQ(bus.log, (std::vector<std::string>{"steps", "stop starts"}));
}

}  // namespace
}  // namespace bw::test
