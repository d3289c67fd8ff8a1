// The bus's trigger handler and its stop sequences: every tag of the
// trigger table, the fail and girl events, and each level played through
// its stops to the reward with each of the three buses.
#include "CityFixture.h"

namespace bw::test {
namespace {

// ---- trigger table ------------------------------------------------------------------

struct PowerVolumeCase {
    // Doubles as the test name, so it may hold only letters, digits and underscores.
    const char* tag;
    double torque, maxSpeed, drag;
    bool traffic2;
};

class CityPowerVolume : public City, public ::testing::WithParamInterface<PowerVolumeCase> {};

TEST_P(CityPowerVolume, PowerVolumesRetuneTheBus)
{
    const PowerVolumeCase c = GetParam();
    boot();
    build(0, 0);
    frames(1);
    // No row expects a torque or top speed of 1, so these checks pass only if the volume wrote
    // both. For the drag, 1 is what every row but Decrease_Torque expects; that one sets 0.05.
    vehicle(0).engineTorque = 1;
    vehicle(0).maxSpeed = 1;
    body().drag = 1;
    Collider& v = volume(c.tag);
    for (int entry = 0; entry < 2; ++entry) {
        // Switched off before each entry, so the second pass shows that the volume turns the
        // traffic on again and not just once.
        gp().Traffic[2]->setActive(false);
        driven().onTriggerEnter(v);
        EXPECT_EQ(vehicle(0).engineTorque, c.torque);
        EXPECT_EQ(vehicle(0).maxSpeed, c.maxSpeed);
        EXPECT_EQ(body().drag, c.drag);
        EXPECT_EQ(on(gp().Traffic[2]), c.traffic2);  // every entry
        EXPECT_TRUE(v.gameObject().activeSelf());
    }
}

// The tags are no guide to the values: Torque1000 and Torque800 both set 650 and 80, exactly like
// Increase_Torque, and differ from it only in switching on Traffic[2].
INSTANTIATE_TEST_SUITE_P(City, CityPowerVolume, ::testing::Values(
    PowerVolumeCase{"Increase_Torque", 650, 80, 1, false},
    PowerVolumeCase{"Increase_Torques", 800, 60, 1, false},
    PowerVolumeCase{"Decrease_Torque", 650, 50, 0.05, false},
    PowerVolumeCase{"Decrease_Torque2", 200, 100, 1, false},
    PowerVolumeCase{"Torque1000", 650, 80, 1, true},
    PowerVolumeCase{"Torque800", 650, 80, 1, true}),
    [](const auto& info) { return std::string(info.param.tag); });

TEST_F(City, CheckpointStaysPassedAndUnknownTagsDoNothing)
{
    boot();
    build(0, 0);
    frames(1);
    Collider& cp = volume("Check_Point");
    const ObjRef pending = obj("Pending", cp.object());
    const ObjRef passed = obj("Passed", cp.object(), false);
    // Passing is final and not a toggle: a second entry must leave the two children as the first
    // one set them.
    for (int entry = 0; entry < 2; ++entry) {
        driven().onTriggerEnter(cp);
        EXPECT_FALSE(on(pending));
        EXPECT_TRUE(on(passed));
    }
    Collider& other = volume("Untagged");
    driven().onTriggerEnter(other);
    EXPECT_TRUE(other.gameObject().activeSelf());
    // An unknown tag must neither hide its volume nor start a routine.
    EXPECT_TRUE(driven().runningRoutines().empty());
}

TEST_F(City, AnimalAndPedestrianEvents)
{
    boot();
    build(2, 0);
    frames(1);
    enter("Elephant");
    EXPECT_TRUE(walking(gp().Animals[1], "African_elephant"));
    enter("Lion_Tag");
    EXPECT_TRUE(walking(gp().Animals[32], "Lion_Walk"));

    // Both events start at the same moment, so the waits of the goats and the girl can be read on
    // one clock.
    enter("Goat_run");
    enter("Girl_Run");
    // Each goat has an animator flag of its own, and entry i belongs to Animals[3 + i]; the two
    // lists have to stay in step.
    const char* goats[] = {"Goat_PBR", "Goat_PBR_Run", "Goat_PBR (2)", "Goat_PBR (3)"};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(walking(gp().Animals[3 + i], goats[i])) << i;
    EXPECT_TRUE(walking(gp().Peoples[40], "Girl_16_L5_3"));
    // The goats have stopped by 8.05 s while the girl still runs; 2 s later, at 10.05 s, she has
    // stopped too.
    runGame(8.05);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(gp().Animals[3 + i]->getComponent<PathFollower>()->enabled()) << i;
        EXPECT_FALSE(gp().Animals[3 + i]->getComponent<Animator>()->getBool(goats[i])) << i;
    }
    EXPECT_TRUE(walking(gp().Peoples[40], "Girl_16_L5_3"));
    runGame(2);
    const ObjRef girl = gp().Peoples[40];
    EXPECT_FALSE(girl->getComponent<Animator>()->getBool("Girl_16_L5_3"));
    // The girl's stop also raises a second flag, whereas for the goats only the clearing of their
    // own is checked.
    EXPECT_TRUE(girl->getComponent<Animator>()->getBool("Girll_Run_OFF"));
    EXPECT_FALSE(girl->getComponent<PathFollower>()->enabled());
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(City, SecondGirlWithinTwoSecondsIsTheOneThatFalls)
{
    boot();
    build(4, 0);
    frames(1);
    Collider& first = volume("Girl");
    Collider& second = volume("Girl");
    // The handler sets "Fall" on the animator of the volume's own object, so both volumes need one
    // before they are entered.
    animated(first.object());
    animated(second.object());
    // Handles are kept because alive() can still be asked after an object is destroyed, when the
    // collider references are no longer usable.
    const ObjRef a = first.object(), b = second.object();
    driven().onTriggerEnter(first);
    EXPECT_TRUE(a->getComponent<Animator>()->getBool("Fall"));
    EXPECT_TRUE(gp().GameAudios[6]->isPlaying());
    runGame(1);
    driven().onTriggerEnter(second);
    // The player remembers a single girl, so the second entry replaces the first although the
    // first fall is still waiting to finish.
    EXPECT_EQ(driven().Girl, b);
    runGame(1.1);  // the first fall ends: it takes the girl now remembered
    EXPECT_TRUE(a.alive());
    EXPECT_FALSE(b.alive());
    // This is 3.2 s after the first entry and past the second fall's end at 1 + 2 = 3 s. Its girl
    // is already gone, and that must neither take the other one nor log an error.
    runGame(1.1);  // the second finds nothing left
    EXPECT_TRUE(a.alive());
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(City, FailVolumeEnteredTwiceFailsTwice)
{
    boot(4096, /*withAds=*/true);
    build(1, 0);
    frames(1);
    // Engine, bus rain and sounds are switched on first, so that the checks below show the failure
    // turning each of them off.
    vehicle(0).startEngine();
    gp().BusRain[0]->setActive(true);
    for (int i = 2; i <= 5; ++i) gp().GameAudios[i]->play();
    const int before = interstitials();
    Collider& fail = volume("Fail_Level");
    driven().onTriggerEnter(fail);
    // The panel comes 1 s after the entry, between the readings at 0.95 and 1.05 s.
    runGame(0.95);
    EXPECT_FALSE(on(gp().L_Fail_Panel));
    runGame(0.1);
    EXPECT_TRUE(on(gp().L_Fail_Panel));
    EXPECT_FALSE(vehicle(0).engineRunning());
    EXPECT_EQ(audio().volume(), 0);
    for (int i = 2; i <= 5; ++i) EXPECT_TRUE(gp().GameAudios[i]->isPaused()) << i;
    EXPECT_FALSE(on(gp().BusRain[0]));
    // The fail volume stays active, unlike a stop volume, which is what makes a second entry
    // possible.
    EXPECT_TRUE(fail.gameObject().activeSelf());
    run(2);

    // Hidden by hand, so that the second failure has to bring it up again.
    gp().L_Fail_Panel->setActive(false);
    driven().onTriggerEnter(fail);
    runGame(1.05);
    EXPECT_TRUE(on(gp().L_Fail_Panel));
    run(2);
    EXPECT_EQ(interstitials() - before, 2);
}

TEST_F(City, VolumesStartTheirRoutinesAndStopVolumesHoldTheBusAndHideThemselves)
{
    // Every tag that starts a routine, in the order the trigger table tests them;
    // a drag of 0 is no stop entry (the bus keeps its drag, the volume stays).
    struct Case {
        const char* tag;
        const char* routine;
        double drag;
    };
    // One underscore tells different stops apart: "LevelOne" starts Level_01, while "Level_One"
    // starts Level01. Level_Four is the one stop that brakes with 5; the other stops use 8.
    const Case cases[] = {{"Fail_Level", "L_Fail", 0},
                          {"LevelOne", "Level_01", 8}, {"Level_One", "Level01", 8},
                          {"Level_Two", "Level_02", 8}, {"Level_Two2", "Level_2", 8},
                          {"LevelTwo", "Level02", 8}, {"Level_Three", "Level_03", 8},
                          {"LevelThree", "Level03", 8}, {"Level_Three_Animation", "Level03_Animation", 8},
                          {"Level_Four", "Level_04", 5}, {"LevelFour", "Level04", 8},
                          {"Level_Five", "Level_05", 8}, {"LevelFive", "Level05", 8},
                          {"Goat_run", "Goat", 0}, {"Girl_Run", "Girll_Run", 0}, {"Girl", "GirlFall", 0}};
    boot();
    // Level 0 stays loaded for every case, so the table also shows that a tag starts its routine
    // whatever level is being played.
    build(0, 2);
    frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Set back for each case, because the stop before it left the drag at 8 or 5.
        body().drag = 1;
        Collider& v = volume(c.tag);
        if (std::string(c.tag) == "Girl") animated(v.object());
        driven().onTriggerEnter(v);
        EXPECT_EQ(body().drag, c.drag > 0 ? c.drag : 1);
        EXPECT_EQ(v.gameObject().activeSelf(), c.drag == 0);
        // Compares the whole list, so a tag that started a second routine, or the wrong one, would
        // fail.
        EXPECT_EQ(driven().runningRoutines(), std::vector<std::string>{c.routine});
        // Clears the list for the next case and keeps this routine from going on to move the bus
        // or the passengers.
        driven().stopAllRoutines();
    }
    // The second boarding stop of level 1 sends its last three walkers to this bus's door.
    for (int i : {7, 8, 9}) EXPECT_EQ(gp().PickPersonsL2[i]->path, gp().BusWaypoints[2]) << i;
    // Walker 6 is the one just before the redirected range, so a loop starting one too early would
    // show here.
    EXPECT_TRUE(gp().PickPersonsL2[6]->path.isNull());
}

// ---- playing the levels ---------------------------------------------------------------------

struct Route {
    int level;
    double intro;  // seconds until the start-engine button shows
    // Trigger tags in driving order; the last is the final stop, which leads to the reward, and
    // those before it hand the bus back to the player.
    std::vector<const char*> stops;
};

const Route kRoutes[] = {
    {0, 26, {"LevelOne", "Level_One"}},
    {1, 37, {"Level_Two", "Level_Two2", "LevelTwo"}},
    {2, 30, {"Level_Three_Animation", "Level_Three", "LevelThree"}},
    {3, 28, {"Level_Four", "LevelFour"}},
    {4, 28, {"Level_Five", "LevelFive"}},
};

// Who gets off at the final stop, bus 0's people by one of them.
bool bus0DropOff(GamePlay& g, int level)
{
    // One person stands for the whole group on levels 0 to 3, each with an animator flag of their
    // own.
    switch (level) {
    case 0: return walking(g.Peoples[7], "Bus_Girl_12");
    case 1: return walking(g.Peoples[29], "Man_11_S_L2");
    case 2: return walking(g.Peoples_L3[32], "Man_12_S_L3");
    case 3: return walking(g.Peoples_L4[7], "Girl_14_S_L4");
    default: return false;  // level 4 has no bus-0 set
    }
}
bool bus1DropOff(Player& p, int level)
{
    // Indexed by level, so the order matters. Level 4 takes the second of its two sets, because
    // Drop_CharactersL5_1 gets off at the middle stop.
    const ObjList* sets[] = {&p.Drop_CharactersL1, &p.Drop_CharactersL2, &p.Drop_CharactersL3,
                             &p.Drop_CharactersL4, &p.Drop_CharactersL5_2};
    const ObjList& set = *sets[level];
    // Without this an empty set would pass the loop below and count as a finished drop-off.
    if (set.empty()) return false;
    for (ObjRef d : set)
        if (!d->activeSelf() || !walking(d, "Walk")) return false;
    return true;
}

class CityRoute : public City, public ::testing::WithParamInterface<std::tuple<Route, int>> {};

TEST_P(CityRoute, EveryLevelPlaysThroughToTheRewardWithEachBus)
{
    const auto [route, busNo] = GetParam();
    boot();
    // Starting from 100 makes the final 600 prove that the reward of 500 is added to the total and
    // does not replace it.
    store().setInt("Total_Cash", 100);
    build(route.level, busNo);
    frames(1);

    // The button must appear within 0.1 s of the intro's length: for level 0, not yet at 25.9 s
    // but there at 26.1 s.
    runGame(route.intro - 0.1);
    EXPECT_FALSE(on(gp().StartEngine));
    runGame(0.2);
    EXPECT_TRUE(on(gp().StartEngine));
    EXPECT_TRUE(on(gp().Camera_Rig));
    EXPECT_TRUE(gp().BusAudioListener[busNo]->enabled());
    gp().Engine_Start();
    // Engine_Start gives the controls back after 1.5 s, so the first stop must not be entered
    // before that.
    runGame(2);
    EXPECT_TRUE(on(gp().Controlles));

    // Covers every stop but the last. Adding to s, instead of subtracting from the unsigned size,
    // keeps the condition right for an empty list too.
    for (std::size_t s = 0; s + 1 < route.stops.size(); ++s) {
        SCOPED_TRACE(route.stops[s]);
        enter(route.stops[s]);
        EXPECT_FALSE(on(gp().Controlles));
        // Long enough for any middle stop to finish, so whatever is still changed afterwards was
        // not given back.
        runGame(30);
        // Handed back.
        EXPECT_TRUE(driven().runningRoutines().empty());
        EXPECT_EQ(body().drag, 0);
        EXPECT_TRUE(on(gp().Controlles));
        EXPECT_TRUE(on(gp().Camera_Rig));
        EXPECT_FALSE(on(gp().BusCamera[busNo]));
        EXPECT_FALSE(body().isKinematic);
    }

    enter(route.stops.back());
    // The drop-off is looked at while the passengers are still walking, before the remaining 16 s
    // bring the reward.
    runGame(14);
    // Works in both directions: bus 1 must have its people walking, and with bus 0 or 2 that same
    // group must not be.
    EXPECT_EQ(bus1DropOff(driven(), route.level), busNo == 1);
    if (route.level < 4) {
        EXPECT_EQ(bus0DropOff(gp(), route.level), busNo == 0);
    }
    // The standing passengers of the last level leave with every bus, so this does not depend on
    // busNo.
    if (route.level == 4) {
        EXPECT_TRUE(walking(gp().Bus_Standing_L5[0].object(), "End_Animator"));
    }
    runGame(16);
    EXPECT_TRUE(driven().runningRoutines().empty());

    const int k = route.level;
    EXPECT_EQ(store().getInt("levels" + std::to_string(k)), 1);
    // A finished level marks itself only; the keys of the other four must still read 0.
    for (int other = 0; other < 5; ++other)
        if (other != k) {
            EXPECT_EQ(store().getInt("levels" + std::to_string(other)), 0);
        }
    EXPECT_EQ(store().getInt("Total_Cash"), 600);
    EXPECT_EQ(store().getInt("LevelCash"), 500);
    // Finishing the last level is what sets this key; after levels 0 to 3 it still reads 0.
    EXPECT_EQ(store().getInt("Modes"), k == 4 ? 1 : 0);
    // The two labels differ: the first shows the new total, the second only what this level paid.
    EXPECT_EQ(driven().Comp_Level_Coins->text(), "600");
    EXPECT_EQ(driven().Coins->text(), "500");
    EXPECT_TRUE(on(gp().Complete_Panel));
    EXPECT_FALSE(on(gp().Loading));
    EXPECT_FALSE(on(gp().Levels[k]));
    EXPECT_FALSE(on(gp().BusCamera[busNo]));
    EXPECT_FALSE(on(gp().BusRain[busNo]));
    EXPECT_FALSE(on(gp().Traffic[3]));
    EXPECT_FALSE(on(gp().Traffic[4]));
    EXPECT_TRUE(gp().BusAudioListener[busNo]->enabled());
    EXPECT_FALSE(vehicle(busNo).engineRunning());
    EXPECT_EQ(audio().volume(), 0);
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// Five routes times three buses give 15 runs. Range leaves out its upper end, so the buses are 0,
// 1 and 2.
INSTANTIATE_TEST_SUITE_P(City, CityRoute, ::testing::Combine(::testing::ValuesIn(kRoutes), ::testing::Range(0, 3)),
                         [](const auto& info) {
                             return "Level" + std::to_string(std::get<0>(info.param).level + 1) + "_Bus" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_F(City, ReplayingAFinishedLevelPaysAgain)
{
    boot();
    build(0, 0);
    frames(1);
    // The final stop can be entered without the one before it, and the reward does not check for
    // that.
    enter("Level_One");
    runGame(30);
    EXPECT_EQ(store().getInt("Total_Cash"), 500);
    enter("Level_One");  // the restored volume of a restarted level
    runGame(30);
    // The total grows with each finish, 500 + 500 = 1000, while LevelCash is overwritten and stays
    // at 500.
    EXPECT_EQ(store().getInt("Total_Cash"), 1000);
    EXPECT_EQ(store().getInt("LevelCash"), 500);
    EXPECT_EQ(store().getInt("levels0"), 1);
}

class CityLevelThreeDropOff : public City, public ::testing::WithParamInterface<std::pair<int, double>> {};

TEST_P(CityLevelThreeDropOff, LevelThreeDropOffTakesLongerWithTheFirstBus)
{
    // The panel shows 5.5 s after the drop-off: 3 s opening, then 11 s (bus 1)
    // or five staggered walkers 0.5 s apart and 11 s (bus 0).
    const auto [busNo, panelAt] = GetParam();
    boot();
    build(2, busNo);
    frames(1);
    enter("LevelThree");
    // The window from 0.1 s before to 0.1 s after is shorter than the 0.5 s between two walkers,
    // so one walker more or less would be noticed.
    runGame(panelAt - 0.1);
    EXPECT_FALSE(on(gp().Complete_Panel));
    runGame(0.2);
    EXPECT_TRUE(on(gp().Complete_Panel));
}

// Buses 1 and 2 add up to 3 + 11 + 5.5 = 19.5 s; bus 0 adds five walkers at 0.5 s, 3 + 2.5 + 11 +
// 5.5 = 22 s.
INSTANTIATE_TEST_SUITE_P(City, CityLevelThreeDropOff,
                         ::testing::Values(std::pair{1, 19.5}, std::pair{0, 22.0}, std::pair{2, 19.5}),
                         [](const auto& info) { return "Bus" + std::to_string(info.param.first); });

TEST_F(City, MiddleStopOfTheRainLevelHoldsTheBusKinematicForSeventeenSeconds)
{
    boot();
    build(4, 1);
    frames(1);
    enter("Level_Five");
    // The hold begins 2 s after the entry, and by then the bus has been moved to the stop's exact
    // position.
    runGame(2.05);
    EXPECT_TRUE(body().isKinematic);
    EXPECT_EQ(bus().position(), gp().Level_Positions[3]->position());
    // Now 7.15 s after the entry: one passenger is getting off while a standing one starts to move
    // inside the bus.
    runGame(5 + 0.1);
    EXPECT_TRUE(walking(driven().Drop_CharactersL5_1[0], "Walk"));
    EXPECT_TRUE(walking(gp().Bus_Standing1_L5[0].object(), "Mid_Animator"));
    runGame(6);
    EXPECT_FALSE(on(driven().Drop_CharactersL5_1[0]));
    EXPECT_TRUE(gp().Bus_Standing1_L5[0]->getBool("Idle_stand"));
    // Adds 5.7 s to the 13.15 s so far, which makes 18.85 s. The hold runs from 2 s to 2 + 17 = 19
    // s, so the bus is still kinematic here and free at 19.05 s.
    runGame(17 - 11.2 - 0.1);
    EXPECT_TRUE(body().isKinematic);
    runGame(0.2);
    EXPECT_FALSE(body().isKinematic);
    EXPECT_TRUE(on(gp().Parking[9]));
}

TEST_F(City, CatchAllOfTheMiddleStopSkipsAMissingPassengerAndGoesOn)
{
    boot();
    build(4, 1);
    frames(1);
    // Removes the first passenger whom the stop makes walk with bus 1, so the routine meets a
    // missing object in the middle of its work.
    w().destroyImmediate(driven().Drop_CharactersL5_1[0]);
    enter("Level_Five");
    // Goes past the 19 s at which an undisturbed stop lets the bus go.
    runGame(25);
    EXPECT_TRUE(driven().runningRoutines().empty());
    // The release has to come even when a passenger step fails, or the bus would stay kinematic
    // and the level could not go on.
    EXPECT_FALSE(body().isKinematic);
    EXPECT_TRUE(on(gp().Parking[9]));
    EXPECT_TRUE(errors().empty()) << errors().front();
}

}  // namespace
}  // namespace bw::test
