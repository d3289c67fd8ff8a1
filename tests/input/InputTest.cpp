// The pointer and the random source: who hears of a press, drag and
// release, what "since the last frame" measures, and repeatable draws.
#include "platform/input/Input.h"
#include "platform/input/Random.h"
#include "platform/runtime/World.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace bw {
namespace {

// One list shared by all listeners, so a test sees the order between objects as well as within
// one. It lives as long as the process, which is why SetUp empties it.
std::vector<std::string>& heard()
{
    static std::vector<std::string> h;
    return h;
}

// Writes x and y as whole numbers with any fraction cut off, so the tests that use it keep to
// whole pixels.
std::string at(const Vec3& v)
{
    return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y));
}

// Notes each pointer event under its own name and can be told to throw, to show that one broken
// handler does not silence the others.
class Listener : public Script, public PointerHandler {
public:
    std::string name;
    bool throws = false;
    void onPointerDown(const PointerEvent& e) override { note("down " + at(e.position)); }
    void onDrag(const PointerEvent& e) override { note("drag " + at(e.position) + " by " + at(e.delta) + " from " + at(e.pressPosition)); }
    void onPointerUp(const PointerEvent& e) override { note("up " + at(e.position)); }

private:
    void note(const std::string& what)
    {
        // Noted before the throw, so a listener that breaks still leaves its event in the list.
        heard().push_back(name + ": " + what);
        if (throws) throw std::runtime_error("listener broke");
    }
};

// Each test gets a new world with its own Input. The log and the heard list are shared by the
// process and are reset here.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::get().setEcho(false);
        Log::get().clear();
        heard().clear();
        installInput(world, {});
    }
    // Turns the echo back on, since the log is one object for all tests.
    void TearDown() override { Log::get().setEcho(true); }

    // The objects are made in the order of the calls, which is the order the press test expects
    // them to hear events in.
    Listener& listener(const std::string& name)
    {
        Listener& l = world.createObject(name)->addComponent<Listener>();
        l.name = name;
        return l;
    }
    Input& in() { return *world.system<Input>(); }

    World world;
};

TEST_F(InputTest, PressDragAndReleaseReachEveryActiveEnabledHandlerInOrder)
{
    Listener& a = listener("a");
    Listener& off = listener("off");
    listener("b");
    Listener& disabled = listener("disabled");
    off.gameObject().setActive(false);
    disabled.setEnabled(false);
    a.throws = true;  // b still hears of everything

    EXPECT_TRUE(in().pointerDown(10, 20));
    in().pointerMove(10, 20);  // no movement: no drag
    in().pointerMove(40, 25);
    // The release comes at a new place, so it returns true and sends a drag to 50,25 before the up
    // event.
    EXPECT_TRUE(in().pointerUp(50, 25));  // moved first: a drag, then the release

    // Each drag's delta runs from the previous position, 40,25 less 10,20 being 30,5, while the
    // press position stays 10,20 throughout. Neither the inactive nor the disabled listener
    // appears.
    EXPECT_EQ(heard(), (std::vector<std::string>{"a: down 10,20", "b: down 10,20", "a: drag 40,25 by 30,5 from 10,20",
                                                 "b: drag 40,25 by 30,5 from 10,20", "a: drag 50,25 by 10,0 from 10,20",
                                                 "b: drag 50,25 by 10,0 from 10,20", "a: up 50,25", "b: up 50,25"}));
    EXPECT_TRUE(Log::get().contains("onDrag threw: listener broke")) << Log::get().lines().back().text;
    // Listener a throws on each of its four events: the press, two drags and the release.
    EXPECT_EQ(Log::get().errorCount(), 4u);
}

TEST_F(InputTest, MovesWithoutAPressAreNoDragAndRepeatsAreRefused)
{
    listener("a");
    in().pointerMove(5, 5);
    EXPECT_FALSE(in().pointerUp(5, 5));
    EXPECT_TRUE(in().pointerDown(5, 5));
    EXPECT_FALSE(in().pointerDown(9, 9));
    // Neither the move without a press nor the refused second press reached the handler.
    EXPECT_EQ(heard(), std::vector<std::string>{"a: down 5,5"});
    // The refused press at 9,9 must not move the pointer either.
    EXPECT_EQ(in().pointerPosition(), (Vec3{5, 5, 0}));
}

TEST_F(InputTest, MovementIsMeasuredFromTheEndOfTheLastFrame)
{
    in().pointerDown(100, 100);
    in().pointerMove(130, 90);
    in().pointerMove(160, 80);
    // Two moves within a frame add up from the press at 100,100: 160 - 100 = 60 and 80 - 100 =
    // -20.
    EXPECT_EQ(in().touch(0).deltaPosition, (Vec3{60, -20, 0}));
    EXPECT_DOUBLE_EQ(in().mouseAxisX(), 6);  // 0.1 axis units a pixel
    EXPECT_DOUBLE_EQ(in().mouseAxisY(), -2);
    // Ending the frame makes 160,80 the new starting point, so the movement reads zero until the
    // next move, and then 170 - 160 = 10.
    world.step(1.0 / 60);
    EXPECT_EQ(in().touch(0).deltaPosition, (Vec3{}));
    EXPECT_DOUBLE_EQ(in().mouseAxisX(), 0);
    in().pointerMove(170, 80);
    EXPECT_EQ(in().touch(0).deltaPosition, (Vec3{10, 0, 0}));
}

TEST_F(InputTest, OnATouchScreenThePointerIsTheFirstFinger)
{
    EXPECT_EQ(in().touchCount(), 0);
    // Without a finger on the screen there is no position to give, so asking for one throws.
    EXPECT_THROW(in().pointerPosition(), IndexOutOfRange);
    in().pointerDown(300, 200);
    EXPECT_EQ(in().touchCount(), 1);
    EXPECT_EQ(in().pointerPosition(), (Vec3{300, 200, 0}));

    EXPECT_TRUE(in().setTouchCount(3));  // the others rest on the first one
    EXPECT_EQ(in().touch(2).position, (Vec3{300, 200, 0}));
    EXPECT_EQ(in().touch(2).deltaPosition, (Vec3{}));
    EXPECT_THROW(in().touch(3), IndexOutOfRange);
    // Zero and negative counts are refused while the pointer is down, and a refusal leaves the
    // count at 3.
    EXPECT_FALSE(in().setTouchCount(0));  // the pointer is down
    EXPECT_FALSE(in().setTouchCount(-1));
    EXPECT_EQ(in().touchCount(), 3);

    in().pointerUp(300, 200);
    // Lifting the first finger takes the resting ones with it, from 3 to 0. With the pointer up a
    // count can be set by itself.
    EXPECT_EQ(in().touchCount(), 0);
    EXPECT_TRUE(in().setTouchCount(2));
}

// setMobile(false) switches from finger to mouse: the position and the axes still work, while the
// touch count stays 0 even during a press.
TEST_F(InputTest, WithAMouseThePointerIsTheMouseAndNoFingerTouches)
{
    in().setMobile(false);
    in().pointerDown(40, 50);
    EXPECT_EQ(in().touchCount(), 0);
    EXPECT_EQ(in().pointerPosition(), (Vec3{40, 50, 0}));
    in().pointerMove(45, 50);
    // Five pixels at 0.1 axis units each.
    EXPECT_DOUBLE_EQ(in().mouseAxisX(), 0.5);
    in().pointerUp(45, 50);
    EXPECT_FALSE(in().pointerHeld());
}

TEST_F(InputTest, InstallingTwiceIsRefused)
{
    EXPECT_THROW(installInput(world, {}), std::logic_error);
    EXPECT_EQ(world.system<Input>(), &in());
    EXPECT_THROW(in().setScreenSize(0, 100), std::invalid_argument);
}

TEST(RandomTest, TheSameSeedDrawsTheSameNumbers)
{
    Random a(7), b(7), c(8);
    std::vector<double> fromA, fromB, fromC;
    for (int i = 0; i < 5; ++i) {
        fromA.push_back(a.range(2.0, 30.0));
        fromB.push_back(b.range(2.0, 30.0));
        fromC.push_back(c.range(2.0, 30.0));
    }
    // The doubles are compared exactly, since equal seeds must give the same bits and not merely
    // close values.
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
    // Setting the seed again restarts the sequence, so the next draw is the first one once more.
    a.setSeed(7);
    EXPECT_EQ(a.range(2.0, 30.0), fromA[0]);
}

TEST(RandomTest, DrawsStayInTheirRanges)
{
    Random r(3);
    std::set<int> ints;
    for (int i = 0; i < 2000; ++i) {
        const double d = r.range(0.25, 2.0);
        ASSERT_GE(d, 0.25);
        ASSERT_LE(d, 2.0);
        // Bounds given the wrong way round still draw from the range between them, here 1 to 5.
        const double reversed = r.range(5.0, 1.0);
        ASSERT_GE(reversed, 1.0);
        ASSERT_LE(reversed, 5.0);
        // For whole numbers the upper bound is left out, so -2 to 3 gives -2, -1, 0, 1 and 2, the
        // five values counted below. Draws of doubles may reach the upper bound.
        const int k = r.range(-2, 3);
        ASSERT_GE(k, -2);
        ASSERT_LT(k, 3);
        ints.insert(k);
    }
    EXPECT_EQ(ints.size(), 5u);
    EXPECT_EQ(r.range(4, 4), 4);
    // With whole numbers an empty or reversed range gives back its first argument.
    EXPECT_EQ(r.range(4, 1), 4);
    EXPECT_EQ(r.range(1.5, 1.5), 1.5);
}

}  // namespace
}  // namespace bw
