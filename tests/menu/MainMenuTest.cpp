// The main menu on its real scene: the start steps for fresh, mid-progress
// and finished saves, the balance, the panels with their screen fit, the
// settings, the exit dialog, the links and the loading of a level.
#include "GameTestSupport.h"

#include "effects/OrbitCamera.h"
#include "menu/MainMenu.h"
#include "platform/services/Animator.h"
#include "platform/services/Application.h"
#include "platform/services/Audio.h"
#include "platform/services/AudioSource.h"
#include "platform/services/Device.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/ControlScheme.h"
#include "screen/UiLayout.h"

#include <functional>
#include <map>

namespace bw::test {
namespace {

const std::string kCanvas = "CANVAS";
const std::string kMain = "CANVAS/MainMenu_Panel";
const std::string kModes = "CANVAS/ModeSelection_Panel";
// The list behind the PickAndDrop_Mode button. The mini-bus list below it is the one behind the
// City_Mode button, so the two names mislead.
const std::string kCityLevels = "CANVAS/LevelSelection_Panel";
const std::string kMiniLevels = "CANVAS/LevelSelectionCityMode_Panel";

// Boots the game's services and opens the real menu scene for each test. Tests that need the state
// before the first frame boot and load by themselves instead of calling start().
class Menu : public GameWorld {
protected:
    // Starts the menu (its first frame) on a device of memoryMB, with these saved integers.
    void start(std::map<std::string, int> saved = {}, int memoryMB = 4096, bool withAds = false)
    {
        // Saved before the scene loads, because the start steps read these keys in the first
        // frame.
        for (const auto& [key, value] : saved) store().setInt(key, value);
        boot(memoryMB, withAds);
        load("MainMenu");
        frames(1);
    }
    MainMenu& menu() { return script<MainMenu>(); }
    CanvasScaler& scaler() { return comp<CanvasScaler>(kCanvas); }
    // Which buttons of a level list are open (interactable with the lock hidden).
    static std::vector<bool> open(const List<CompRef<Button>>& buttons)
    {
        std::vector<bool> out;
        for (const auto& b : buttons) {
            // The lock must be the first child of each button; another child put in front of it
            // would be read as the lock.
            const bool lockHidden = !b->gameObject().child(0)->activeSelf();
            // The two signs of an open button must agree. One that can be pressed under a visible
            // lock, or is dead without one, fails here with its path.
            EXPECT_EQ(b->interactable, lockHidden) << b->gameObject().path();
            out.push_back(b->interactable && lockHidden);
        }
        return out;
    }
    bool animatorOn(const std::string& path) { return comp<Animator>(path).enabled(); }
};

// ---- start steps ------------------------------------------------------------------

TEST_F(Menu, FirstStartOffersTheProfileAndLocksEverythingButLevelOne)
{
    start();
    EXPECT_TRUE(active("CANVAS/ProfilePanel"));
    EXPECT_FALSE(active(kMain));
    // Marks the first start as done; with this key saved, the next start opens the main panel.
    EXPECT_EQ(store().getInt("Oncee"), 1);
    EXPECT_EQ(scaler().screenMatchMode, ScreenMatchMode::MatchWidthOrHeight);
    EXPECT_DOUBLE_EQ(scaler().matchWidthOrHeight, 0.55);

    // The lists hold four buttons, for levels 2 to 5. Level 1 is not among them, so it is checked
    // by its path below.
    EXPECT_EQ(open(menu().Level_Buttons), std::vector<bool>(4, false));
    EXPECT_EQ(open(menu().Level_City), std::vector<bool>(4, false));
    EXPECT_TRUE(comp<Button>(kCityLevels + "/Level1").interactable);
    EXPECT_TRUE(comp<Button>(kMiniLevels + "/CityLevel1").interactable);
    // The mini-bus mode is closed in two ways, by its button and by the lock picture on it.
    EXPECT_FALSE(menu().City_Mode->interactable);
    EXPECT_TRUE(at(kModes + "/City_Mode/Lock_Mode2").activeSelf());

    EXPECT_TRUE(comp<AudioSource>("Music").isPlaying());
    EXPECT_EQ(audio().volume(), 1);
    EXPECT_EQ(device().screenSleepTimeout(), Device::NeverSleep);
    EXPECT_TRUE(active("ReflectionProbe"));
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(Menu, LaterStartOpensTheMainPanelWithTheScreenExpanded)
{
    start({{"Oncee", 1}});
    EXPECT_TRUE(active(kMain));
    EXPECT_FALSE(active("CANVAS/ProfilePanel"));
    EXPECT_EQ(scaler().screenMatchMode, ScreenMatchMode::Expand);
    EXPECT_DOUBLE_EQ(scaler().matchWidthOrHeight, 0.5) << "the scene's value is kept";
}

TEST_F(Menu, ProgressOpensTheButtonOfTheLevelAfterEachFinishedOne)
{
    // Finished city levels 1 and 2 and mini-bus level 1 (zero-based 0, 1 and 0).
    start({{"Oncee", 1}, {"levels0", 1}, {"levels1", 1}, {"LevelsCity0", 1}, {"levels3", 0}});
    // The key levelsN opens entry N of the list, which is the button of level N + 2: levels0 and
    // levels1 open levels 2 and 3. The key levels3 is present but 0, and that does not open entry
    // 3.
    EXPECT_EQ(open(menu().Level_Buttons), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(open(menu().Level_City), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(menu().Level_Buttons[1]->gameObject().name(), "Level3") << "level 3 is open to play next";
    // Finished levels do not open the mini-bus mode; that takes the Modes key.
    EXPECT_FALSE(menu().City_Mode->interactable);
    EXPECT_TRUE(active(kMain));
}

TEST_F(Menu, TheFifthLevelsKeyIsNeverRead)
{
    // Index 4 is the fifth level. The lists end at entry 3, so no button stands for a level after
    // it, and reading the key would ask for an entry past the end.
    start({{"Oncee", 1}, {"levels4", 1}, {"LevelsCity4", 1}});
    EXPECT_EQ(open(menu().Level_Buttons), std::vector<bool>(4, false));
    EXPECT_EQ(open(menu().Level_City), std::vector<bool>(4, false));
}

TEST_F(Menu, AFinishedCityRunOpensOnTheModesWithTheMiniBusUnlocked)
{
    start({{"Oncee", 1}, {"levels0", 1}, {"levels1", 1}, {"levels2", 1}, {"levels3", 1}, {"levels4", 1},
           {"Modes", 1}, {"main", 1}});
    // The main key chooses the panel shown at the start, and Modes unlocks the mini-bus button.
    EXPECT_FALSE(active(kMain));
    EXPECT_TRUE(active(kModes));
    EXPECT_TRUE(menu().City_Mode->interactable);
    EXPECT_FALSE(active(kModes + "/City_Mode/Lock_Mode2"));
    EXPECT_EQ(open(menu().Level_Buttons), std::vector<bool>(4, true));
    EXPECT_TRUE(animatorOn(kModes + "/City_Mode"));
    EXPECT_TRUE(animatorOn(kModes + "/PickAndDrop_Mode"));
    // Both animators run at first. The one on PickAndDrop_Mode stops between 0.88 s and 0.93 s
    // after the first frame, while the one on the unlocked mode goes on.
    run(0.88);
    EXPECT_TRUE(animatorOn(kModes + "/PickAndDrop_Mode"));
    run(0.05);
    EXPECT_FALSE(animatorOn(kModes + "/PickAndDrop_Mode"));
    EXPECT_TRUE(animatorOn(kModes + "/City_Mode"));
}

TEST_F(Menu, ABackFromTheMiniBusModeOpensOnTheMainPanelAgain)
{
    // Modes is 1 and main is 0, so the mode stays unlocked although the menu opens on the main
    // panel. The two keys work independently.
    start({{"Oncee", 1}, {"Modes", 1}, {"main", 0}});
    EXPECT_TRUE(active(kMain));
    EXPECT_FALSE(active(kModes));
    EXPECT_TRUE(menu().City_Mode->interactable);
}

TEST_F(Menu, TheGarageComesAfterThreeSecondsAndTheVehicleScreenAfterSix)
{
    start({{"Oncee", 1}});
    // Looks just before and then at 3 s, and once more 3 s later. The garage and the vehicle
    // screen come at separate times, so the second must still be off when the first appears.
    run(2.95);
    EXPECT_FALSE(active("Garage"));
    run(0.05);
    EXPECT_TRUE(active("Garage"));
    EXPECT_FALSE(active("Vehicleselection"));
    run(3.0);
    EXPECT_TRUE(active("Vehicleselection"));
}

TEST_F(Menu, LowMemoryHidesTheReflectionProbe)
{
    // 2048 MB counts as low memory; on the 4096 MB device of the first-start test the probe stays
    // on.
    start({{"Oncee", 1}}, 2048);
    EXPECT_FALSE(active("ReflectionProbe"));
}

TEST_F(Menu, AMissingObjectEndsTheStartStepsSilentlyWhereItIsMet)
{
    // start() would run the first frame too early, so the scene is booted and loaded here and the
    // object is taken out before any start step runs.
    boot(4096);
    load("MainMenu");
    w().destroyImmediate(w().findByPath("Music"));  // step 2 fails
    frames(1);
    EXPECT_TRUE(errors().empty()) << errors().front();
    // The steps run in order and the rest are dropped at the first failure, so a missing key shows
    // that the chain stopped at the music.
    EXPECT_FALSE(store().hasKey("Oncee")) << "the first-start step was not reached";
    EXPECT_FALSE(active("CANVAS/ProfilePanel"));
    EXPECT_EQ(text(kMain + "/Total_Coins"), "0") << "the balance still runs";
}

// ---- the balance ---------------------------------------------------------------------

TEST_F(Menu, EverySeventhBalanceTextShowsTheStoreEachFrame)
{
    start({{"Oncee", 1}, {"Total_Cash", 500}});
    // Reads the texts anew at each call, so the same helper serves before and after the balance
    // changes.
    const auto texts = [this] {
        MainMenu& m = menu();
        std::vector<std::string> out;
        for (const CompRef<Text>* t : {&m.Total_Coins, &m.Mode_Coins, &m.Level_Coins, &m.Level_Coins2,
                                       &m.CustomizationCoins1, &m.CustomizationCoins2, &m.CustomizationCoins3})
            out.push_back((*t)->text());
        return out;
    };
    EXPECT_EQ(texts(), std::vector<std::string>(7, "500"));
    // Written straight to the store without telling the menu, so the new number can reach the
    // texts just by the menu reading the store each frame.
    store().setInt("Total_Cash", 1250);
    frames(1);
    EXPECT_EQ(texts(), std::vector<std::string>(7, "1250"));

    // A missing text stops that frame's update at it; the ones before still change.
    w().destroyImmediate(w().findByPath("CANVAS/LevelSelection_Panel/Level_Coins"));
    store().setInt("Total_Cash", 7);
    frames(1);
    // The main panel's text comes before the missing one and changes to 7. Level_Coins2 comes
    // after it and keeps 1250.
    EXPECT_EQ(text(kMain + "/Total_Coins"), "7");
    EXPECT_EQ(text(kMiniLevels + "/Level_Coins2"), "1250");
    EXPECT_TRUE(errors().empty());
}

// ---- panels and screen fit ------------------------------------------------------------

struct Fit {
    // The name of a menu operation. It is also the test's name suffix, so it has to be a valid
    // identifier and unique in the table.
    const char* op;
    ScreenMatchMode mode;
    double match;  // kUnchanged: the value before
};
// Lies outside the table's real match values, which run from 0.4 to 0.85, so it cannot be taken
// for one of them.
constexpr double kUnchanged = -1;

class ScreenFit : public Menu, public ::testing::WithParamInterface<Fit> {};

TEST_P(ScreenFit, EachOperationSetsItsModeAndValue)
{
    start({{"Oncee", 1}});
    // No row expects Shrink or 0.123, so an operation that sets nothing shows up, and a value left
    // alone can be told from one written again.
    scaler().screenMatchMode = ScreenMatchMode::Shrink;
    scaler().matchWidthOrHeight = 0.123;
    const Fit fit = GetParam();
    // Looked up by name in the type's bindings, so a misspelt or removed operation fails here
    // before it is called.
    const OpBinding* op = menu().type().findOp(fit.op);
    ASSERT_NE(op, nullptr);
    // Operations that take a number get 0, the others get no argument, so one table can hold both
    // kinds.
    op->call(menu(), op->arg == ArgKind::Int ? OpArg{0} : OpArg{});
    EXPECT_EQ(scaler().screenMatchMode, fit.mode);
    EXPECT_DOUBLE_EQ(scaler().matchWidthOrHeight, fit.match == kUnchanged ? 0.123 : fit.match);
}

// Three of the rows change the mode and leave the match value as it was. ScreenExpand also sets
// Expand but writes 0.85, so the two kinds must not be merged.
INSTANTIATE_TEST_SUITE_P(
    Operations, ScreenFit,
    ::testing::Values(Fit{"ModeSelectionpanel", ScreenMatchMode::MatchWidthOrHeight, 0.48},
                      Fit{"ModeSelectionBackBTN", ScreenMatchMode::Expand, kUnchanged},
                      Fit{"LevelSelectionBackBTN", ScreenMatchMode::MatchWidthOrHeight, 0.4},
                      Fit{"Go_To_Level_Selection", ScreenMatchMode::MatchWidthOrHeight, 0.85},
                      Fit{"Go_To_Level_Selection_CityMode", ScreenMatchMode::MatchWidthOrHeight, 0.85},
                      Fit{"LevelSelection", ScreenMatchMode::MatchWidthOrHeight, 0.85},
                      Fit{"ScreenMatchwidth", ScreenMatchMode::MatchWidthOrHeight, 0.85},
                      Fit{"ScreenExpand", ScreenMatchMode::Expand, 0.85},
                      Fit{"Go_To_Garage", ScreenMatchMode::Expand, kUnchanged}),
    [](const auto& info) { return std::string(info.param.op); });

TEST_F(Menu, ModeAndLevelPanelsOpenAndCloseByTheirButtons)
{
    start({{"Oncee", 1}});
    // Presses are asserted, since each later step starts from the panel that the press before it
    // opened.
    ASSERT_TRUE(press(kMain + "/Play"));
    EXPECT_TRUE(active(kModes));
    EXPECT_FALSE(active(kMain));

    ASSERT_TRUE(press(kModes + "/PickAndDrop_Mode"));
    EXPECT_TRUE(active(kCityLevels));
    EXPECT_FALSE(active(kModes));
    ASSERT_TRUE(press(kCityLevels + "/Back"));
    EXPECT_TRUE(active(kModes));
    EXPECT_FALSE(active(kCityLevels));

    ASSERT_TRUE(press(kModes + "/Back"));
    EXPECT_TRUE(active(kMain));
    EXPECT_FALSE(active(kModes));
}

TEST_F(Menu, TheMiniBusButtonOpensItsLevelPanel)
{
    // The Modes key is needed here, because without it the City_Mode button cannot be pressed.
    start({{"Oncee", 1}, {"Modes", 1}});
    ASSERT_TRUE(press(kMain + "/Play"));
    ASSERT_TRUE(press(kModes + "/City_Mode"));
    EXPECT_TRUE(active(kMiniLevels));
    EXPECT_FALSE(active(kModes));
    ASSERT_TRUE(press(kMiniLevels + "/Back"));
    EXPECT_TRUE(active(kModes));
    EXPECT_FALSE(active(kMiniLevels));
}

TEST_F(Menu, ModeSelectionStopsTheMiniBusAnimatorAfterAMoment)
{
    start({{"Oncee", 1}, {"Modes", 1}});
    // Opening the modes by this operation stops the animator on City_Mode. The start on the modes
    // panel, tested above, stops the one on PickAndDrop_Mode instead.
    menu().ModeSelectionpanel();
    run(0.88);
    EXPECT_TRUE(animatorOn(kModes + "/City_Mode"));
    run(0.05);
    EXPECT_FALSE(animatorOn(kModes + "/City_Mode"));
}

// The orbit camera comes with the garage's own build; a stand-in of that name here.

TEST_F(Menu, TheGarageButtonShowsTheGarageAndStartsItsOrbitCamera)
{
    start({{"Oncee", 1}});
    // Fetched before the button is pressed, to show that the camera script is there but switched
    // off until then.
    auto* orbit = at("GarageCamera").getComponent<RG_RotateAround1>();
    ASSERT_NE(orbit, nullptr);
    EXPECT_FALSE(orbit->enabled()) << "the orbit camera waits for the garage screen";
    menu().ModeSelectionpanel();
    ASSERT_TRUE(press(kModes + "/GarageButton"));
    EXPECT_TRUE(active("GarageCanvas/Garage_Panel"));
    EXPECT_TRUE(orbit->enabled());
    EXPECT_FALSE(active(kModes));
    EXPECT_TRUE(errors().empty());
}

// ---- settings, exit, links ------------------------------------------------------------------

class MenuSettings : public Menu {
protected:
    // The control scheme is static and outlives the world, so it is put back for the tests that
    // follow.
    void TearDown() override
    {
        ControlScheme::set(ControlScheme::SteeringWheel);  // the app's own start value
        Menu::TearDown();
    }
};

TEST_F(MenuSettings, ControlButtonsSaveAndApplyTheScheme)
{
    start({{"Oncee", 1}});
    ASSERT_TRUE(press(kMain + "/Settings"));
    EXPECT_TRUE(active("CANVAS/Setting_Panel"));
    EXPECT_FALSE(active(kMain));

    ASSERT_TRUE(press("CANVAS/Setting_Panel/Steering"));
    // Steering is saved as 0, which a missing key could also read as; the default of -1 tells them
    // apart.
    EXPECT_EQ(store().getInt("control", -1), 0);
    EXPECT_EQ(ControlScheme::current(), ControlScheme::SteeringWheel);
    ASSERT_TRUE(press("CANVAS/Setting_Panel/Touch"));
    EXPECT_EQ(store().getInt("control"), 1);
    EXPECT_EQ(ControlScheme::current(), ControlScheme::TouchScreen);
    // The first press on Steering leaves the scheme at its starting value and so proves little.
    // Coming back from Touch shows that the button really applies it.
    ASSERT_TRUE(press("CANVAS/Setting_Panel/Steering"));
    EXPECT_EQ(ControlScheme::current(), ControlScheme::SteeringWheel);

    ASSERT_TRUE(press("CANVAS/Setting_Panel/Save"));
    EXPECT_FALSE(active("CANVAS/Setting_Panel"));
    EXPECT_TRUE(active(kMain));
}

TEST_F(Menu, ExitDialogQuitsOnYesAndReturnsOnNo)
{
    start({{"Oncee", 1}});
    ASSERT_TRUE(press(kMain + "/Exit"));
    EXPECT_TRUE(active("CANVAS/Exit_Panel"));
    EXPECT_FALSE(active(kMain));
    ASSERT_TRUE(press("CANVAS/Exit_Panel/No"));
    EXPECT_FALSE(active("CANVAS/Exit_Panel"));
    EXPECT_TRUE(active(kMain));
    // Checked before Yes is pressed, because a request to quit would hide which of the two buttons
    // made it.
    EXPECT_FALSE(application().quitRequested());

    ASSERT_TRUE(press(kMain + "/Exit"));
    ASSERT_TRUE(press("CANVAS/Exit_Panel/Yes"));
    EXPECT_TRUE(application().quitRequested());
}

// The profile panel's Save comes up after a picture is picked; the pictures
// stay where they were, at every window size.
TEST_F(Menu, AButtonComingUpMovesNoOtherButton)
{
    start();
    at(kMain).setActive(false);
    at("CANVAS/ProfilePanel").setActive(true);
    // Two sizes of the same 16:9 shape and one of 4:3, so both the scale and the proportions of
    // the window change.
    for (const std::pair<double, double> size : {std::pair{1280.0, 720.0}, {800.0, 600.0}, {2560.0, 1440.0}}) {
        const auto rects = [&] {
            std::map<const GameObject*, UiRect> out;
            // Keyed by object and not by place in the list, because the button that comes up adds
            // an item and can shift those after it.
            for (const screen::UiItem& item : screen::layoutCanvases(w(), size.first, size.second)) out[item.object] = item.rect;
            return out;
        };
        at("CANVAS/ProfilePanel/savebutn").setActive(false);
        const auto before = rects();
        at("CANVAS/ProfilePanel/savebutn").setActive(true);
        const auto after = rects();
        // Makes sure the button really takes part in the second layout; without it the comparison
        // could pass with nothing new on the screen.
        ASSERT_TRUE(after.contains(&at("CANVAS/ProfilePanel/savebutn")));
        for (int k = 1; k <= 8; ++k) {
            const GameObject* picture = &at("CANVAS/ProfilePanel/Picture" + std::to_string(k));
            // The lookup throws when a picture is not in the layout, so a hidden picture fails the
            // test and is not skipped.
            EXPECT_EQ(before.at(picture), after.at(picture)) << "Picture" << k << " at " << size.first << "x" << size.second;
        }
    }
}

// The menu looks alike at 1280 x 720 and 2560 x 1440, twice the size in
// every way, and its texts stay legible at 800 x 600.
TEST_F(Menu, TheInterfaceScalesWithTheWindow)
{
    start();
    const std::vector<screen::UiItem> small = screen::layoutCanvases(w(), 1280, 720);
    const std::vector<screen::UiItem> large = screen::layoutCanvases(w(), 2560, 1440);
    // The two lists are compared entry by entry, so they must be equally long before the loop may
    // index both.
    ASSERT_EQ(small.size(), large.size());
    ASSERT_FALSE(small.empty());
    for (std::size_t i = 0; i < small.size(); ++i) {
        // Position and size are checked one by one, each within a pixel of double. An item at x =
        // 100 in the small window must stand between 199 and 201 in the large one.
        const UiRect a = small[i].rect, b = large[i].rect;
        EXPECT_NEAR(b.x, 2 * a.x, 1) << small[i].object->name();
        EXPECT_NEAR(b.y, 2 * a.y, 1) << small[i].object->name();
        EXPECT_NEAR(b.width, 2 * a.width, 1) << small[i].object->name();
        EXPECT_NEAR(b.height, 2 * a.height, 1) << small[i].object->name();
        if (small[i].object->getComponent<Text>() != nullptr)
            EXPECT_NEAR(large[i].text.size, 2 * small[i].text.size, 0.5) << small[i].object->name();
    }
    for (const screen::UiItem& item : screen::layoutCanvases(w(), 800, 600))
        if (item.object->getComponent<Text>() != nullptr) EXPECT_GE(item.text.size, 11) << item.object->name();
    // The garage's crowded customization panel too.
    at(kMain).setActive(false);
    at("GarageCanvas/Bus01CustomizationPanel").setActive(true);
    // Counts the texts that were checked, as a panel that failed to open would give the loop
    // nothing to check and so pass.
    int texts = 0;
    for (const screen::UiItem& item : screen::layoutCanvases(w(), 800, 600))
        if (item.object->getComponent<Text>() != nullptr) {
            ++texts;
            EXPECT_GE(item.text.size, 11) << item.object->name();
        }
    EXPECT_GT(texts, 10);
}

TEST_F(Menu, EachLinkOpensItsPage)
{
    start({{"Oncee", 1}});
    const std::vector<std::pair<std::string, std::string>> links{
        {"PrivacyPolicy", "https://busway.example/privacy-policy"},
        {"RateUs", "https://apps.busway.example/busway"},
        {"MoreGames", "https://apps.busway.example/developer/busway-studio"},
        {"CarGame", "https://apps.busway.example/street-racer"},
        {"BusGame", "https://apps.busway.example/coach-route"}};
    std::vector<std::string> expected;
    for (const auto& [button, url] : links) {
        ASSERT_TRUE(press(kMain + "/" + button)) << button;
        // Grows in the order of the presses. Comparing the whole list afterwards also catches a
        // button that opens two pages or none.
        expected.push_back(url);
    }
    EXPECT_EQ(application().openedUrls(), expected);
    EXPECT_TRUE(errors().empty()) << "every link is one the platform accepts";
}

// ---- loading a level ----------------------------------------------------------------------

TEST_F(Menu, ACityLevelLoadsInTheBackgroundWithAProgressBar)
{
    // levels1 stands for the finished second level, and it opens the Level3 button pressed below.
    start({{"Oncee", 1}, {"levels1", 1}});
    menu().Go_To_Level_Selection();
    ASSERT_TRUE(press(kCityLevels + "/Level3"));
    // LevelNo counts from zero, so level 3 is 2.
    EXPECT_EQ(MainMenu::LevelNo, 2);
    EXPECT_FALSE(active(kCanvas));
    EXPECT_TRUE(active("Loading"));
    EXPECT_TRUE(comp<AudioSource>("Music").isPaused());
    // The level panel keeps its own flag; it is out of sight because the canvas above it was
    // switched off. The mini-bus load switches its panel off as well.
    EXPECT_TRUE(at(kCityLevels).activeSelf());

    run(5.98);
    EXPECT_EQ(comp<Slider>("Loading/slider").value(), 0) << "the load starts 6 s after the press";
    // What the loading cover shows at the end of each frame, the last one included.
    struct Cover : EngineSystem {
        // Called in each late update without a test for being empty, so it has to be set before
        // the next frame runs.
        std::function<void()> look;
        void lateUpdate(double) override { look(); }
    };
    std::vector<std::pair<double, std::string>> shown;
    // The look function is set in the same statement that adds the system. It holds a reference to
    // shown, so no frame may run after the test body ends.
    w().addSystem<Cover>().look = [&] {
        // Once the level scene is in, the loading objects of the menu are gone, so nothing is read
        // from then on.
        if (scene() == "MainMenu") shown.emplace_back(comp<Slider>("Loading/slider").value(), text("Loading/LoadingPercentage"));
    };
    run(0.2);
    ASSERT_EQ(scene(), "GamePlay");
    const std::vector<std::pair<double, std::string>> expected{
        {0.0, "0%"}, {0.2, "20%"}, {0.4, "40%"}, {0.6, "60%"}, {0.8, "80%"}, {1.0, "100%"}};
    ASSERT_EQ(shown.size(), expected.size()) << "one frame each for the load's five steps, then the activation";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The slider is compared with a small tolerance because fractions such as 0.6 are not
        // exact; the text has to match to the letter.
        EXPECT_NEAR(shown[i].first, expected[i].first, 1e-6) << i;
        EXPECT_EQ(shown[i].second, expected[i].second) << i;
    }
    EXPECT_EQ(MainMenu::LevelNo, 2) << "kept for the level scene";
}

TEST_F(Menu, AMiniBusLevelLoadsSixSecondsAfterThePress)
{
    start({{"Oncee", 1}, {"Modes", 1}, {"LevelsCity0", 1}});
    menu().Go_To_Level_Selection_CityMode();
    // LevelsCity0 opens entry 0 of the mini-bus list, the button CityLevel2, whose zero-based
    // number is 1.
    ASSERT_TRUE(press(kMiniLevels + "/CityLevel2"));
    EXPECT_EQ(MainMenu::LevelNo, 1);
    EXPECT_FALSE(active(kCanvas));
    EXPECT_TRUE(active("Loading"));
    EXPECT_FALSE(active("Loading/slider")) << "a direct load shows no progress";
    EXPECT_FALSE(active("Loading/LoadingPercentage"));
    EXPECT_FALSE(at(kMiniLevels).activeSelf());
    // Still the menu at 5.98 s and the level by 6.03 s, which brackets the six seconds.
    run(5.98);
    EXPECT_EQ(scene(), "MainMenu");
    run(0.05);
    EXPECT_EQ(scene(), "Mini_Bus_GamePlay");
}

// One load of a level: the device's memory, the mode, and the number of interstitials expected by
// 5.5 s after the load is asked for.
struct LoadAds {
    int memoryMB;
    bool miniBus;
    int interstitials;
};

class LevelLoadAds : public Menu, public ::testing::WithParamInterface<LoadAds> {};

TEST_P(LevelLoadAds, TheLoadingInterstitialNeedsMoreThan2048MB)
{
    const LoadAds p = GetParam();
    start({{"Oncee", 1}}, p.memoryMB, /*withAds=*/true);
    run(4);  // the test units load
    // None may have been shown before the load, so the count below belongs to the load alone.
    ASSERT_EQ(interstitials(), 0);
    if (p.miniBus)
        menu().LevelSelection_City_mode(0);
    else
        menu().LevelSelection(0);
    // Short of the 6 s at which the level itself starts to load, so the count is taken while the
    // loading screen is still up.
    run(5.5);
    EXPECT_EQ(interstitials(), p.interstitials);
}

// 2048 and 2049 MB sit on either side of the limit. A mini-bus load shows one more than a city
// load on the same side of it: 1 against 0, and 2 against 1.
INSTANTIATE_TEST_SUITE_P(Memory, LevelLoadAds,
                         ::testing::Values(LoadAds{2048, false, 0}, LoadAds{2049, false, 1}, LoadAds{2048, true, 1},
                                           LoadAds{4096, true, 2}),
                         [](const auto& info) {
                             // Mode and memory together make each name unique, such as City2049MB.
                             // Two rows with the same pair would clash.
                             return std::string(info.param.miniBus ? "MiniBus" : "City") +
                                    std::to_string(info.param.memoryMB) + "MB";
                         });

}  // namespace
}  // namespace bw::test
