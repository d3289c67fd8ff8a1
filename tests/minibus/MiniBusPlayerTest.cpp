// The mini bus's script: its trigger table, the paint sets, the network
// check, the ten stops with the level reward, the paint offers with the
// reward dispatch, and the seating volume.
#include "MiniBusFixture.h"
#include "platform/store/PrefKey.h"
#include "platform/ui/Text.h"
#include "screen/AdsOverlay.h"
#include "screen/UiLayout.h"

namespace bw::test {
namespace {

// ---- trigger table ---------------------------------------------------------------

TEST_F(MiniBus, OfferVolumeHoldsTheBusAndOpensItsOfferOnce)
{
    start(1);
    enter(level(1) + "PaintOffer3");
    // Offer volumes hold the bus with drag 8, while the stop volumes use 5.
    EXPECT_EQ(body().drag, 8);
    EXPECT_TRUE(shown(p().RewardedAdd3));
    // The volume's own collider is switched off on entry, so driving through the same place again
    // cannot reopen the offer.
    EXPECT_FALSE(at(level(1) + "PaintOffer3").getComponent<BoxCollider>()->enabled());
    for (int n : {1, 2, 4, 5, 6, 7, 8, 9, 10}) EXPECT_FALSE(shown(p().offerPanel(n))) << n;
}

// The offer's question wraps between the two top corner banners instead of
// running under one.
TEST_F(MiniBus, TheOfferTextKeepsClearOfTheTopBanners)
{
    start(0);
    // The panel is opened directly, without an offer volume, because only its layout is under
    // test.
    at("Canvas/RewardedAdd1").setActive(true);
    for (const std::pair<double, double> size : {std::pair{1280.0, 720.0}, {1920.0, 1080.0}, {2560.0, 1440.0}}) {
        const auto [w, h] = size;
        const GameObject* question = &at("Canvas/RewardedAdd1/Text");
        // The local w is the screen width and hides the fixture's w(), hence the explicit this.
        for (const screen::UiItem& item : screen::layoutCanvases(this->w(), w, h)) {
            if (item.object != question) continue;
            for (const sdk::AdPosition corner : {sdk::AdPosition::TopLeft, sdk::AdPosition::TopRight}) {
                const UiRect b = screen::bannerRect(sdk::AdSize::standard(), corner, w, h);
                // The text is clear of a banner when it lies wholly to its right, wholly to its
                // left, or ends at or before the banner's lower y edge. The comparisons are
                // inclusive, so touching edges count as apart.
                const bool apart = item.rect.x >= b.x + b.width || item.rect.x + item.rect.width <= b.x ||
                                   item.rect.y + item.rect.height <= b.y;
                EXPECT_TRUE(apart) << w << "x" << h;
            }
        }
    }
}

TEST_F(MiniBus, PaintGateRepaintsTheBusAndShowsItWasPassed)
{
    start(2);
    GameObject& gate = at(level(2) + "PaintGate6");
    // The collider of a paint gate is what an earned reward enables, so the test opens the gate by
    // hand before driving in.
    gate.getComponent<BoxCollider>()->setEnabled(true);
    // Emptied first, so that the match below can only come from the entry.
    p().Other6 = {};
    enter(level(2) + "PaintGate6");
    EXPECT_EQ(p().Other6, gate.ref()) << "the gate entered is stored at its place";
    EXPECT_FALSE(gate.getComponent<BoxCollider>()->enabled());
    // The first two children make up the gate as not yet passed and are hidden; the third replaces
    // them.
    EXPECT_FALSE(gate.child(0)->activeSelf());
    EXPECT_FALSE(gate.child(1)->activeSelf());
    EXPECT_TRUE(gate.child(2)->activeSelf());
    EXPECT_EQ(p().MiniCoach_Mesh1->material, p().MiniCoach_Material3);
}

// Gates 1, 5, 9 paint alike, as do 2, 6, 10; 3, 7; and 4, 8.
TEST_F(MiniBus, PaintTable)
{
    start(0);
    const char* const body[] = {"MiniBus_Body_Red", "MiniBus_Body_Blue", "MiniBus_Body_Yellow", "MiniBus_Body_White"};
    const char* const door[] = {"MiniBus_Door_Red", "MiniBus_Door_Blue", "MiniBus_Door_Yellow", "MiniBus_Door_White"};
    // A stand-alone gate is enough for the whole table. It needs a collider and three children
    // because the handler switches the collider off and toggles children 0 to 2.
    const ObjRef gate = w().createObject("Gate");
    gate->addComponent<BoxCollider>();
    for (int c = 0; c < 3; ++c) w().createObject("Part", gate);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        // The tag alone decides which gate this is. The same object serves all ten, and since the
        // handler is called directly, the collider switched off by an earlier entry does not
        // matter.
        gate->setTag(Mini_Bus_Player::gateTag(n));
        p().onTriggerEnter(*gate->getComponent<BoxCollider>());
        // Four paints repeat over the ten gates. Gate 7 gives (7 - 1) % 4 = 2, which is yellow;
        // gate 9 gives 0, red again. Meshes 2 and 3 both take the door paint of the same colour.
        EXPECT_EQ(p().MiniCoach_Mesh1->material->name(), body[(n - 1) % 4]);
        EXPECT_EQ(p().MiniCoach_Mesh2->material->name(), door[(n - 1) % 4]);
        EXPECT_EQ(p().MiniCoach_Mesh3->material->name(), door[(n - 1) % 4]);
        EXPECT_EQ(p().paintGate(n), gate);
    }
}

TEST_F(MiniBus, VoiceLinesPlayOnceTheirVolumeIsEntered)
{
    start(0);
    // Each tag is paired with the index of the sound object it activates in the level controller.
    const std::pair<const char*, int> lines[] = {{"WhetherSound", 0}, {"EnjoyTheJourney", 1},
                                                 {"weareneardestination", 2}};
    const ObjRef volume = w().createObject("Voice");
    volume->addComponent<BoxCollider>();
    for (const auto& [tag, index] : lines) {
        volume->setTag(tag);
        EXPECT_FALSE(shown(g().AciveSounds[index])) << tag;
        p().onTriggerEnter(*volume->getComponent<BoxCollider>());
        EXPECT_TRUE(shown(g().AciveSounds[index])) << tag;
    }
}

TEST_F(MiniBus, GateOpensOnEntryAndClosesOnExit)
{
    start(1);
    const std::string barrier = level(1) + "Barrier";
    const Animator& gate = *at(barrier).getComponent<Animator>();
    enter(barrier);
    EXPECT_TRUE(gate.getBool("Open"));
    EXPECT_FALSE(gate.getBool("Close"));
    // The barrier entered is remembered in Gate, and leaving it must close that same barrier.
    EXPECT_EQ(p().Gate, at(barrier).ref());
    leave(barrier);
    EXPECT_FALSE(gate.getBool("Open"));
    EXPECT_TRUE(gate.getBool("Close"));
    // Leaving any other volume changes no gate.
    leave(level(1) + "PaintOffer3");
    EXPECT_TRUE(gate.getBool("Close"));
}

TEST_F(MiniBus, StopVolumesHoldTheBusHideThemselvesAndStartTheirStop)
{
    for (int k = 0; k < 5; ++k) {
        fresh();
        start(k);
        // The two routines differ by an underscore: for level 0 the middle stop runs "Level01" and
        // the end stop "Level_01". They belong to the bus script; the controller's intro, also
        // called "Level01", is separate.
        for (const auto& [volume, routine] : {std::pair{"MiddleStop", "Level0"}, std::pair{"EndStop", "Level_0"}}) {
            SCOPED_TRACE(std::to_string(k) + volume);
            // Cleared before each entry, so that the drag of 5 comes from this volume and not from
            // the one before it.
            body().drag = 0;
            enter(level(k) + volume);
            EXPECT_EQ(body().drag, 5);
            EXPECT_FALSE(at(level(k) + volume).activeSelf());
            EXPECT_TRUE(p().isRoutineRunning(routine + std::to_string(k + 1)));
        }
    }
}

TEST_F(MiniBus, AMissingObjectEndsTheEntryHandlerSilently)
{
    start(0);
    // With the array empty, the lookup for "WhetherSound" at index 0 fails inside the handler,
    // which must not let the failure out to the physics step.
    g().AciveSounds.clear();
    const ObjRef volume = w().createObject("Voice");
    volume->setTag("WhetherSound");
    EXPECT_NO_THROW(p().onTriggerEnter(volume->addComponent<BoxCollider>()));
}

TEST_F(MiniBus, NetworkCheckHidesThePopUpOnceOnline)
{
    start(0);
    const std::pair<NetworkReachability, bool> cases[] = {
        {NetworkReachability::NotReachable, true},
        {NetworkReachability::ReachableViaCarrierDataNetwork, false},
        {NetworkReachability::ReachableViaLocalAreaNetwork, false}};
    for (const auto& [net, stays] : cases) {
        device().setNetwork(net);
        // Shown again for each case, because an online case hides it. One frame is enough for the
        // check to act.
        p().NoInternetPopUp->setActive(true);
        frames(1);
        EXPECT_EQ(p().NoInternetPopUp->activeSelf(), stays);
    }
}

// ---- stops ---------------------------------------------------------------------

// Both stops of every level on the shipped scene: the middle stop hands the
// bus back, the end stop completes the level.
class EveryLevelsStops : public MiniBus, public ::testing::WithParamInterface<int> {};

// Plays both stops in order on one level. The levels differ in their routines but share the
// contract checked here, except for level 2, which leaves the bus held after its middle stop.
TEST_P(EveryLevelsStops, MiddleStopHandsBackAndEndStopPaysTheLevel)
{
    const int k = GetParam();
    start(k);
    g().SkipBtn();
    // A known balance makes the payment visible: 1200 plus 500 gives 1700, while the completion
    // panel still shows the 1200 from before the payment.
    store().setInt("Total_Cash", 1200);

    enter(level(k) + "MiddleStop");
    EXPECT_FALSE(shown(g().Controlls));
    // Parkings holds two entries per level, the middle stop's at 2k and the end stop's at 2k + 1.
    // For level 3 these are 6 and 7.
    EXPECT_FALSE(shown(g().Parkings[2 * k]));
    run(40);
    EXPECT_FALSE(p().isRoutineRunning("Level0" + std::to_string(k + 1)));
    EXPECT_TRUE(shown(g().Parkings[2 * k + 1]));
    EXPECT_TRUE(shown(g().Camera_Rig));
    // Level 2 waits for the engine to be started again; the others drive on.
    EXPECT_EQ(shown(g().Controlls), k != 2);
    EXPECT_EQ(body().drag, k == 2 ? 5 : 0);

    // Started by hand because level 2 leaves that to the player, and so that the engine found off
    // at the end was turned off by the completion.
    vehicle().startEngine();
    enter(level(k) + "EndStop");
    run(60);
    EXPECT_TRUE(shown(g().CompletePanel));
    EXPECT_FALSE(shown(g().Loading));
    EXPECT_FALSE(vehicle().engineRunning());
    EXPECT_EQ(store().getInt(prefKey("LevelsCity", k)), 1);
    EXPECT_EQ(store().getInt("Total_Cash"), 1700);
    EXPECT_EQ(p().Comp_Level_Coins->text(), "1200");
    EXPECT_EQ(p().Coins->text(), "500");
    for (const auto& e : errors()) ADD_FAILURE() << e;
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelsStops, ::testing::Range(0, 5),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST_F(MiniBus, CoinsTextPutsAFiveBeforeAtLeastTwoDigits)
{
    // The number is padded to two digits and put behind a five: 7 becomes 07 and then 507, while
    // 123 needs no padding and gives 5123. A minus sign goes in front of the five.
    const std::pair<int, const char*> cases[] = {{0, "500"}, {7, "507"}, {123, "5123"}, {-7, "-507"}};
    start(1);
    for (const auto& [coins, text] : cases) {
        p().getcoins = coins;
        enter(level(1) + "EndStop");
        run(25);
        EXPECT_EQ(p().Coins->text(), text);
        // The volume hides itself on entry, so it is shown again for the next round.
        at(level(1) + "EndStop").setActive(true);
    }
    // Four completions at 500 each. The changing getcoins value affects the text but not the
    // amount paid.
    EXPECT_EQ(store().getInt("Total_Cash"), 2000) << "every completion pays again";
}

TEST_F(MiniBus, LevelFourMiddleStopStartsItsWalkersHalfASecondApart)
{
    start(4);
    g().SkipBtn();
    enter(level(4) + "MiddleStop");
    // Counts the walkers whose animation flag is set. The flag stays set once given, so the count
    // rises by one with each start.
    const auto walking = [&] {
        int n = 0;
        for (const auto& a : g().MiniBus_P_L5) n += a->getBool("L5_Mid_Walk") ? 1 : 0;
        return n;
    };
    run(5.45);  // 0.5 + 3 + 2: the first starts as the doors finish opening
    EXPECT_EQ(walking(), 0);
    run(0.1);
    EXPECT_EQ(walking(), 1);
    run(0.5);
    EXPECT_EQ(walking(), 2);
    // The starts fall at 5.5, 6, 6.5, 7 and 7.5 s. This run ends at 7.55 s, just after the fifth.
    run(1.5);
    EXPECT_EQ(walking(), 5);
    // The last starts at 7.5 s; 0.5 s later and 10 s more, at 18 s, the doors close.
    run(10.3);
    EXPECT_TRUE(boolOf(g().Animations[0], "Door_Open"));
    run(0.2);
    EXPECT_FALSE(boolOf(g().Animations[0], "Door_Open"));
}

TEST_F(MiniBus, LevelFourEndStopShutsTheDoorsWithDoorOpenStillSet)
{
    start(4);
    enter(level(4) + "EndStop");
    run(60);
    EXPECT_TRUE(shown(g().CompletePanel));
    // The middle stop clears Door_Open when its doors close, but here Close is set on top of it.
    // Door_Open alone therefore does not tell whether the doors are open after this stop.
    EXPECT_TRUE(boolOf(g().Animations[0], "Door_Open"));
    EXPECT_TRUE(boolOf(g().Animations[0], "Close"));
}

// ---- paint offers ------------------------------------------------------------------

TEST_F(MiniBus, AcceptOnlineWithAnAdShowsItAndTheRewardOpensTheGate)
{
    start(0, 4096, true);
    // The ad loads 6 s after start-up and start() has run 7 s. Without a loaded ad the press would
    // only leave a waiting request, so the test stops here.
    ASSERT_TRUE(AdsManager::instance->checkIfRewardedInterstitialIsLoaded());
    p().rewardedAdd<2>();
    // Offers count from 1 and the request flags from 0, so offer 2 sets mat[1].
    EXPECT_TRUE(Mini_Bus_Player::mat[1]);
    run(0.4);
    EXPECT_EQ(rewardedShown(), 1);
    run(2.0);  // watched to its end, and the dispatch a second after the reward
    EXPECT_TRUE(p().Other2->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(p().Other1->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(Mini_Bus_Player::mat[1]) << "granted once";
}

// With no ad ready the request waits for the next reward earned while the scene is loaded.
TEST_F(MiniBus, AcceptOnlineWithoutAnAdWaitsForTheNextReward)
{
    start(0);
    p().rewardedAdd<1>();
    EXPECT_TRUE(Mini_Bus_Player::mat[0]);
    EXPECT_FALSE(shown(p().NoInternetPopUp));
    // Stands in for a reward earned elsewhere: running the dispatch grants the waiting request and
    // enables the gate's collider.
    RewardDispatch::run();
    EXPECT_TRUE(p().Other1->getComponent<BoxCollider>()->enabled());
}

TEST_F(MiniBus, AcceptOfflineShowsThePopUpThenTheOfferAgainEachTime)
{
    start(0, 4096, true);
    device().setNetwork(NetworkReachability::NotReachable);
    p().RewardedAdd3->setActive(false);
    p().rewardedAdd<3>();
    // The second press comes 1 s after the first, and the two waits overlap. The first has brought
    // the offer back by 3.1 s; the second does so again between 3.1 and 4.1 s.
    run(1);
    p().rewardedAdd<3>();
    EXPECT_TRUE(Mini_Bus_Player::mat[2]) << "set from the first press";
    EXPECT_TRUE(shown(p().NoInternetPopUp));
    run(2.1);
    EXPECT_TRUE(shown(p().RewardedAdd3));
    EXPECT_FALSE(shown(p().NoInternetPopUp));
    p().RewardedAdd3->setActive(false);
    run(1);
    EXPECT_TRUE(shown(p().RewardedAdd3)) << "the second press brings it back too";
    EXPECT_EQ(rewardedShown(), 0);
}

TEST_F(MiniBus, DeclineHidesEveryOfferAndRestoresTheTimeScale)
{
    start(0);
    for (int n = 1; n <= 10; ++n) p().offerPanel(n)->setActive(true);
    w().time().setTimeScale(0.5);
    // Declining closes the panels and restores the time scale but does not release the bus, so
    // code calling Deny_Add directly has to clear the drag itself.
    body().drag = 8;
    p().Deny_Add();
    for (int n = 1; n <= 10; ++n) EXPECT_FALSE(p().offerPanel(n)->activeSelf()) << n;
    EXPECT_EQ(w().time().timeScale(), 1);
    EXPECT_EQ(body().drag, 8) << "the drag is the wiring's to clear";
}

// A request left behind when the scene is gone is dropped, so the rewards
// after it in the dispatch still come, and it never comes back.
TEST_F(MiniBus, StaleRequestFromALeftSceneNeitherBlocksNorRepeats)
{
    start(0);
    p().rewardedAdd<4>();
    // The scene that owned the request is unloaded while its flag is still set.
    load("MainMenu");
    frames(1);
    int bought = 0;
    // A second reward that is ready at once. It can be granted only if the stale request neither
    // fails nor stops the dispatch.
    RewardDispatch::setGroup(RewardGroup::BusPurchase,
                             {PendingReward{"test.purchase", [] { return true; }, nullptr, [&] { ++bought; }, nullptr}});
    RewardDispatch::run();
    EXPECT_EQ(bought, 1);
    EXPECT_FALSE(Mini_Bus_Player::mat[3]);
    // The purchase entry refers to the local variable bought, so it must be gone before the test
    // returns. clearAll also empties the other groups, so the mini-bus entries are registered
    // again for later tests.
    RewardDispatch::clearAll();
    registerMiniBusScripts();
}

// ---- seating -----------------------------------------------------------------------

TEST_F(MiniBus, SeatingFillsTheLevelsSeatsInOrderForItsOwnPassengersOnly)
{
    start(0);
    Mini_Player_Destroy& seating = *at("MiniBus/SeatingVolume").getComponent<Mini_Player_Destroy>();
    const auto walker = [&](const char* tag) {
        const ObjRef o = w().createObject("Walker");
        o->setTag(tag);
        o->addComponent<BoxCollider>();
        return o;
    };
    // Passenger tags count levels from one: "Mini_Bus_03" belongs to level 2, while the running
    // level 0 takes in "Mini_Bus_01".
    const ObjRef stranger = walker("Mini_Bus_03");
    seating.onTriggerEnter(*stranger->getComponent<BoxCollider>());
    EXPECT_TRUE(stranger->activeSelf()) << "a passenger of another level";
    const ObjRef untagged = walker("Untagged");
    seating.onTriggerEnter(*untagged->getComponent<BoxCollider>());
    EXPECT_TRUE(untagged->activeSelf());
    EXPECT_EQ(seating.Count, 0);

    const int seats = g().MiniBus_Sit_L1.length();
    // Passenger i raises Count to i and shows seat i, leaving seat 0 unused. With N seats in the
    // array, passenger N has no seat to show, but is still hidden and counted.
    for (int i = 1; i <= seats; ++i) {
        const ObjRef o = walker("Mini_Bus_01");
        seating.onTriggerEnter(*o->getComponent<BoxCollider>());
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(seating.Count, i);
        if (i < seats) {
            EXPECT_TRUE(g().MiniBus_Sit_L1[i]->activeSelf()) << i;
            if (i + 1 < seats) {
                // The next seat must still be empty, which shows that a passenger fills one seat
                // and not several.
                EXPECT_FALSE(g().MiniBus_Sit_L1[i + 1]->activeSelf()) << i + 1;
            }
        }
    }
    // Beyond the last seat: taken in and counted, no seat to show.
    EXPECT_EQ(seating.Count, seats);
}

TEST_F(MiniBus, SeatingInLevelTwoIgnoresLevelZerosPassengers)
{
    start(2);
    Mini_Player_Destroy& seating = *at("MiniBus/SeatingVolume").getComponent<Mini_Player_Destroy>();
    const ObjRef o = w().createObject("Walker");
    o->setTag("Mini_Bus_01");
    seating.onTriggerEnter(o->addComponent<BoxCollider>());
    EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(seating.Count, 0);
}

}  // namespace
}  // namespace bw::test
