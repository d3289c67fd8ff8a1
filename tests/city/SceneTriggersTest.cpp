// The city scene's small scripts: boarding at the doors, parking bays, the
// traffic hold, the police light and the quality script.
#include "CityFixture.h"

#include "city/QualityScript.h"

namespace bw::test {
namespace {

// Calls the scene scripts' trigger callbacks directly with tagged colliders, then reads back
// active states, counters, animator flags and log lines. Each test boots the world before it
// creates objects. The boarding and quality tests also build a level, because their scripts work
// on the seats or light held by GamePlay. The trigger and lamp tests step one frame after wiring a
// script and before using it, while the quality test relies on an object batch instead.
int logged(const std::string& text)
{
    int n = 0;
    // The comparison adds 0 or 1, so only Info lines whose whole text matches are counted.
    for (const auto& l : Log::get().lines()) n += l.level == LogLevel::Info && l.text == text;
    return n;
}

// ---- boarding --------------------------------------------------------------------

struct BoardingCase {
    int level;
    const char* tag;
    const char* otherLevelsTag;
    // A pointer to member lets the static case table name a seat list before any GamePlay exists;
    // the test resolves it after build().
    ObjList GamePlay::*seats;
};

class CityBoarding : public City, public ::testing::WithParamInterface<BoardingCase> {};

TEST_P(CityBoarding, BoardingSeatsWalkersFromIndexOneAndIgnoresOtherTags)
{
    const BoardingCase c = GetParam();
    boot();
    build(c.level, 0);
    ObjList& seats = gp().*c.seats;
    // Seats are cleared first, so a seat found on later was switched on by boarding.
    for (ObjRef s : seats) s->setActive(false);
    const ObjRef door = obj("Door0", {});
    characterdestroy& board = door->addComponent<characterdestroy>();
    board.gameplay = CompRef<GamePlay>(gp_);
    frames(1);

    Collider& stranger = volume(c.otherLevelsTag);
    board.onTriggerEnter(stranger);
    // Neither another level's tag nor the bus's own body may hide anything or advance the count.
    board.onTriggerEnter(volume("Player"));
    EXPECT_TRUE(stranger.gameObject().activeSelf());
    EXPECT_EQ(board.count, 0);

    Collider& first = volume(c.tag);
    Collider& second = volume(c.tag);
    board.onTriggerEnter(first);
    EXPECT_FALSE(first.gameObject().activeSelf());
    // The first walker brings the count to 1 and fills seats[1], so seats[0] stays empty; the
    // second brings it to 2 and fills seats[2].
    EXPECT_FALSE(on(seats[0]));
    EXPECT_TRUE(on(seats[1]));
    EXPECT_FALSE(on(seats[2]));
    board.onTriggerEnter(second);
    EXPECT_TRUE(on(seats[2]));
    EXPECT_EQ(board.count, 2);
    // Four colliders entered but only the two accepted walkers log, so ignored ones must leave no
    // line.
    EXPECT_EQ(logged("triggered"), 2);
}

// Each case pairs a level's tag with one from another level. Levels are zero-based here, but the
// test names add one, so level 0 runs as "Level1".
INSTANTIATE_TEST_SUITE_P(City, CityBoarding, ::testing::Values(
    BoardingCase{0, "Peoples_in_Bus", "Peoples_in_Bus_2", &GamePlay::Bus_Sitting1},
    BoardingCase{1, "Peoples_in_Bus_2", "Peoples_in_Bus_3", &GamePlay::Bus_Sitting2},
    BoardingCase{2, "Peoples_in_Bus_3", "Peoples_in_Bus", &GamePlay::Bus_Sitting3},
    BoardingCase{3, "Peoples_in_Bus_4", "Peoples_in_Bus_5", &GamePlay::Bus_Sitting4},
    BoardingCase{4, "Peoples_in_Bus_5", "Peoples_in_Bus_4", &GamePlay::Bus_Sitting5}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level + 1); });

TEST_F(City, SecondBusFillsItsOwnSeatsAndAWalkerBeyondTheLastSeatIsOnlyHidden)
{
    boot();
    build(2, 1);
    const ObjRef door = obj("Door1", {});
    Bus02characterdestroy& board = door->addComponent<Bus02characterdestroy>();
    board.Bus02Ref = CompRef<GamePlay>(gp_);
    frames(1);

    ObjList& seats = gp().SitPersonsBus02;  // four models, 1 to 3 usable
    std::vector<Collider*> walkers;
    for (int i = 0; i < 4; ++i) walkers.push_back(&volume("Peoples_in_Bus_3"));
    for (Collider* c : walkers) board.onTriggerEnter(*c);
    // The fourth walker takes the count to 4, one past the last index of the four-seat list. It
    // must still be counted and hidden, without an error being logged.
    EXPECT_EQ(board.count1, 4);
    EXPECT_FALSE(on(seats[0]));
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(on(seats[i])) << i;
    for (Collider* c : walkers) EXPECT_FALSE(c->gameObject().activeSelf());
    for (ObjRef s : gp().Bus_Sitting3) EXPECT_TRUE(on(s));  // bus 0's seats untouched (shown by the fixture)
    EXPECT_TRUE(errors().empty()) << errors().front();

    Collider& level2 = volume("Peoples_in_Bus_2");
    board.onTriggerEnter(level2);
    EXPECT_TRUE(level2.gameObject().activeSelf());
}

// ---- parking bay and traffic -----------------------------------------------------------

TEST_F(City, ParkingBayShowsWhetherTheBusIsInside)
{
    boot();
    const ObjRef bay = obj("Bay", {});
    Animator& a = animated(bay);
    ParkingPoint& p = bay->addComponent<ParkingPoint>();
    frames(1);
    Collider& busBody = volume("Player");
    Collider& car = volume("Trailer");
    p.onTriggerStay(busBody);
    EXPECT_TRUE(a.getBool("Inside"));
    EXPECT_FALSE(a.getBool("Outside"));
    // Another vehicle leaving must not clear the flags while the bus is parked; only the bus's own
    // exit below flips both.
    p.onTriggerExit(car);
    EXPECT_TRUE(a.getBool("Inside"));
    p.onTriggerExit(busBody);
    EXPECT_FALSE(a.getBool("Inside"));
    EXPECT_TRUE(a.getBool("Outside"));
}

TEST_F(City, TrafficStopIsReleasedByTheFirstLeaver)
{
    boot();
    const ObjRef car = obj("TrafficCar", {});
    Rigidbody& rb = car->addComponent<Rigidbody>();
    TrafficStop& sensor = car->addComponent<TrafficStop>();
    frames(1);
    Collider& busBody = volume("Player");
    Collider& trailer = volume("Trailer");
    Collider& walker = volume("Peoples_in_Bus");

    sensor.onTriggerEnter(walker);
    EXPECT_FALSE(rb.isKinematic);
    sensor.onTriggerEnter(busBody);
    EXPECT_TRUE(rb.isKinematic);
    sensor.onTriggerEnter(trailer);
    // A walker neither sets nor releases the hold, so the car stays kinematic after this exit.
    sensor.onTriggerExit(walker);
    EXPECT_TRUE(rb.isKinematic);
    sensor.onTriggerExit(trailer);  // the bus is still inside
    EXPECT_FALSE(rb.isKinematic);
}

// ---- police light ------------------------------------------------------------------------

TEST_F(City, PoliceLightSwitchesLampsEveryWithTime)
{
    boot();
    const ObjRef o = obj("Police", {});
    PoliceLIght& light = o->addComponent<PoliceLIght>();
    light.RedLight = obj("Red", o);
    light.BlueLight = obj("Blue", o, false);
    frames(1);
    const double t0 = w().time().time();
    const auto at = [&](double t) {
        // Runs only the time left to reach t seconds after t0, so rounding to whole frames does
        // not add up between calls. Successive calls need rising times: at(0.21) after at(0.18)
        // advances about 0.03 s.
        runGame(t0 + t - w().time().time());
        return std::pair{on(light.RedLight), on(light.BlueLight)};
    };
    EXPECT_EQ(at(0.18), (std::pair{true, false}));  // scene state until the first switch
    EXPECT_EQ(at(0.21), (std::pair{false, true}));
    EXPECT_EQ(at(0.38), (std::pair{false, true}));
    EXPECT_EQ(at(0.41), (std::pair{true, false}));
    EXPECT_EQ(at(0.61), (std::pair{false, true}));
    // At 0.2 s a switch, 10.01 s holds 50 switches; an even number brings red back on, as two do
    // at 0.41.
    EXPECT_EQ(at(10.01), (std::pair{true, false}));  // 50 periods on
}

// ---- quality ----------------------------------------------------------------------------------

class CityQualityMemory : public City, public ::testing::WithParamInterface<int> {};

TEST_P(CityQualityMemory, QualityScriptLightensTheSceneUpTo4095Megabytes)
{
    const int memory = GetParam();
    boot(memory);
    renderSettings().setFog(true);
    build(0, 0);
    // Created in a later batch, like a scene object after the controller.
    w().beginBatch();
    QualityScript& q = obj("Quality", {})->addComponent<QualityScript>();
    q.QualityRef = CompRef<GamePlay>(gp_);
    // Set after the script is added but before the batch ends. On a low-memory device the script's
    // value of 1 must replace this 0.4, so its work has to happen when the batch closes; no frame
    // is stepped afterwards.
    gp().Directional_Light->intensity = 0.4;
    w().endBatch();
    // The limit is inclusive: 4095 gets the lighter scene, while 4096 keeps fog, soft shadows, the
    // 0.4 intensity and the 1000 far plane.
    const bool light = memory <= 4095;
    EXPECT_EQ(renderSettings().fog(), !light);
    EXPECT_EQ(gp().Directional_Light->intensity, light ? 1 : 0.4);
    EXPECT_EQ(gp().Directional_Light->shadows, light ? LightShadows::None : LightShadows::Soft);
    EXPECT_EQ(camera_->farClipPlane, light ? 180 : 1000);
}

// The two values sit on either side of the limit, so a shift of one megabyte fails a case.
INSTANTIATE_TEST_SUITE_P(City, CityQualityMemory, ::testing::Values(
    4095,
    4096));

}  // namespace
}  // namespace bw::test
