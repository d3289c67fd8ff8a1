// The main menu's start-up, its panels and buttons, and the steps each button
// runs.
#include "menu/MainMenu.h"

#include "core/Ads.h"
#include "core/SaveKeys.h"
#include "core/SceneAccess.h"
#include "core/SceneNames.h"
#include "core/SceneTerms.h"
#include "platform/runtime/FailureEndsStep.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Animator.h"
#include "platform/services/Application.h"
#include "platform/services/Audio.h"
#include "platform/services/Device.h"
#include "platform/vehicle/ControlScheme.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace bw {

namespace {

// Works on the button's own object, so the Animator has to sit beside the Button and not on a
// child or parent.
Animator& animatorOf(const CompRef<Button>& button)
{
    return componentOf<Animator>(button->object(), "Animator");
}

// Unlocks button k of a level list for every k whose progress key holds 1.
void unlockLevels(const PreferenceStore& prefs, List<CompRef<Button>>& buttons, const char* key)
{
    // The button's position in the list is the level's number in the key, so reordering the list
    // in the scene would attach saved progress to other levels. Buttons whose key does not hold 1
    // are left as the scene set them; nothing is locked here.
    for (int k = 0; k < buttons.length(); ++k) {
        if (prefs.getInt(prefKey(key, k)) == 1) {
            buttons[k]->interactable = true;
            // The lock picture is found by position: it has to stay the button's first child, or
            // another part of the button disappears instead.
            hide(buttons[k]->gameObject().child(0));
        }
    }
}

}  // namespace

// No field is marked required here, so a reference the scene leaves out is met only when a step
// uses it. The names are what the scene data and the buttons refer to; renaming a member in C++ is
// harmless, but changing its string is not.
void MainMenu::bind(Binder<MainMenu>& b)
{
    b.field("MainMenu_Panel", &MainMenu::MainMenu_Panel)
        .field("Exit_Panel", &MainMenu::Exit_Panel)
        .field("Setting_Panel", &MainMenu::Setting_Panel)
        .field("Garage_Panel", &MainMenu::Garage_Panel)
        .field("ModeSelection_Panel", &MainMenu::ModeSelection_Panel)
        .field("LevelSelection_Panel", &MainMenu::LevelSelection_Panel)
        .field("LevelSelectionCityMode_Panel", &MainMenu::LevelSelectionCityMode_Panel)
        .field("Loading", &MainMenu::Loading)
        .field("CANVAS", &MainMenu::CANVAS)
        .field("ProfilePanel", &MainMenu::ProfilePanel)
        .field("CountryPanel", &MainMenu::CountryPanel)
        .field("CompanyPanel", &MainMenu::CompanyPanel)
        .field("ProfileImages", &MainMenu::ProfileImages)
        .field("FlagImages", &MainMenu::FlagImages)
        .field("CompanyImages", &MainMenu::CompanyImages)
        .field("GarageCamera", &MainMenu::GarageCamera)
        .field("City_Mode", &MainMenu::City_Mode)
        .field("Lock_Mode2", &MainMenu::Lock_Mode2)
        .field("PickAndDrop_Mode", &MainMenu::PickAndDrop_Mode)
        .field("Garage", &MainMenu::Garage)
        .field("ReflectionProbe", &MainMenu::ReflectionProbe)
        .field("Vehicleselection", &MainMenu::Vehicleselection)
        .field("Level_Buttons", &MainMenu::Level_Buttons)
        .field("Level_City", &MainMenu::Level_City)
        .field("Players", &MainMenu::Players)
        .field("Total_Coins", &MainMenu::Total_Coins)
        .field("Mode_Coins", &MainMenu::Mode_Coins)
        .field("Level_Coins", &MainMenu::Level_Coins)
        .field("Level_Coins2", &MainMenu::Level_Coins2)
        .field("CustomizationCoins1", &MainMenu::CustomizationCoins1)
        .field("CustomizationCoins2", &MainMenu::CustomizationCoins2)
        .field("CustomizationCoins3", &MainMenu::CustomizationCoins3)
        .field("LoadingPercentage", &MainMenu::LoadingPercentage)
        .field("slider", &MainMenu::slider)
        .field("Audio_Source", &MainMenu::Audio_Source)
        .field("PrivacyPolicyURL", &MainMenu::PrivacyPolicyURL)
        .field("RateUsURL", &MainMenu::RateUsURL)
        .field("MoreGamesURL", &MainMenu::MoreGamesURL)
        .field("CarGameURL", &MainMenu::CarGameURL)
        .field("BusGameURL", &MainMenu::BusGameURL);
    b.staticField("LevelNo", &CrossSceneState::LevelNo);
    b.op("ModeSelectionpanel", &MainMenu::ModeSelectionpanel)
        .op("ModeSelectionBackBTN", &MainMenu::ModeSelectionBackBTN)
        .op("Go_To_Level_Selection", &MainMenu::Go_To_Level_Selection)
        .op("LevelSelectionBackBTN", &MainMenu::LevelSelectionBackBTN)
        .op("LevelSelection", &MainMenu::LevelSelection)
        .op("Go_To_Level_Selection_CityMode", &MainMenu::Go_To_Level_Selection_CityMode)
        .op("LevelSelectionBackBTN_CityMode", &MainMenu::LevelSelectionBackBTN_CityMode)
        .op("LevelSelection_City_mode", &MainMenu::LevelSelection_City_mode)
        .op("Go_To_Garage", &MainMenu::Go_To_Garage)
        .op("Settingpanel", &MainMenu::Settingpanel)
        .op("SettingSave", &MainMenu::SettingSave)
        .op("SteeringControl", &MainMenu::SteeringControl)
        .op("ScreenTouch", &MainMenu::ScreenTouch)
        .op("ScreenMatchwidth", &MainMenu::ScreenMatchwidth)
        .op("ScreenExpand", &MainMenu::ScreenExpand)
        .op("Exitpanel", &MainMenu::Exitpanel)
        .op("ExitBtnYes", &MainMenu::ExitBtnYes)
        .op("ExitBtnNO", &MainMenu::ExitBtnNO)
        .op("InterstitialLoad", &MainMenu::InterstitialLoad)
        .op("Privacy_Police", &MainMenu::Privacy_Police)
        .op("Rate_Us", &MainMenu::Rate_Us)
        .op("More_Games", &MainMenu::More_Games)
        .op("Car_Game", &MainMenu::Car_Game)
        .op("Bus_Game", &MainMenu::Bus_Game);
}

// ---- start and every frame ------------------------------------------------

void MainMenu::onCreate()
{
    // The menu starts with the two top banners up and the bottom-left one down. The settings and
    // exit panels raise a bottom-left rectangle while they are open and take it down when they
    // return to the menu.
    withAds([](AdsManager& a) { a.hideBottomLeftBanner(); });
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
    withAds([](AdsManager& a) { a.showBannerTopRight(); });
}

void MainMenu::onStart()
{
    // A missing scene object ends the start steps where it is met, silently.
    failureEndsStepSilently([&] {
        startSteps();
    });
}

// The order matters because onStart swallows a failure: whatever follows the failing step does not
// run. A failure while starting the music, for example, would also leave the garage unloaded, no
// panel chosen and the levels not unlocked.
void MainMenu::startSteps()
{
    if (device().lowEnd()) hide(ReflectionProbe);

    device().setScreenSleepTimeout(Device::NeverSleep);
    audio().setVolume(1);
    Audio_Source[0]->play();

    // Started before the panels are chosen and runs on its own over the next seconds, so the menu
    // does not wait for the garage.
    startRoutine("GarageLoad", GarageLoad());

    // The first run opens the profile panel instead of the main menu and stores 1, so later starts
    // take the upper branch.
    if (prefs().getInt(keys::Oncee) != 0) {
        show(MainMenu_Panel);
        screenFit(ScreenMatchMode::Expand);
    } else {
        show(ProfilePanel);
        screenFit(ScreenMatchMode::MatchWidthOrHeight, 0.55);
        prefs().setInt(keys::Oncee, 1);
    }

    unlockLevels(prefs(), Level_Buttons, keys::levels);
    unlockLevels(prefs(), Level_City, keys::LevelsCity);

    // City mode is unlocked by its own key, separate from the level keys above. Its animator is
    // turned on here and stopped by animator(), 0.9 seconds after the mode panel is opened from
    // the main menu.
    if (prefs().getInt(keys::Modes) == 1) {
        City_Mode->interactable = true;
        hide(Lock_Mode2);
        animatorOf(City_Mode).setEnabled(true);
        startRoutine("falseanimator", falseanimator());
    }

    // Comes after the first-run choice so that it can override it: the main panel shown above is
    // hidden again and the player lands on mode selection.
    if (prefs().getInt(keys::main) == 1) {
        hide(MainMenu_Panel);
        show(ModeSelection_Panel);
    }
}

void MainMenu::onUpdate()
{
    // Tried again next frame when a text is missing.
    failureEndsStepSilently([&] {
        // The texts are filled in order, so a missing one also leaves those after it unrefreshed,
        // frame after frame, while those before it stay current.
        showBalance();
    });
}

void MainMenu::showBalance()
{
    // Each text reads the store, so a balance changed anywhere shows at once.
    Total_Coins->setText(std::to_string(prefs().getInt(keys::Total_Cash)));
    Mode_Coins->setText(std::to_string(prefs().getInt(keys::Total_Cash)));
    Level_Coins->setText(std::to_string(prefs().getInt(keys::Total_Cash)));
    Level_Coins2->setText(std::to_string(prefs().getInt(keys::Total_Cash)));
    CustomizationCoins1->setText(std::to_string(prefs().getInt(keys::Total_Cash)));
    CustomizationCoins2->setText(std::to_string(prefs().getInt(keys::Total_Cash)));
    CustomizationCoins3->setText(std::to_string(prefs().getInt(keys::Total_Cash)));
}

Routine MainMenu::GarageLoad()
{
    // The garage appears after 3 seconds and the bus browser after 6, which spreads their cost
    // over the menu's first seconds and has the garage in place before the browser.
    co_await wait(3);
    show(Garage);
    co_await wait(3);
    show(Vehicleselection);
}

Routine MainMenu::falseanimator()
{
    // Plays this button's animation for 0.9 seconds and then stops it; startSteps runs it only
    // when city mode is unlocked.
    animatorOf(PickAndDrop_Mode).setEnabled(true);
    co_await wait(0.9);
    animatorOf(PickAndDrop_Mode).setEnabled(false);
}

Routine MainMenu::animator()
{
    // The delay lets the city button's animation play for 0.9 seconds on the opened panel. The
    // animator is turned off whether or not it was on.
    co_await wait(0.9);
    animatorOf(City_Mode).setEnabled(false);
}

// ---- panels -----------------------------------------------------------------

void MainMenu::screenFit(ScreenMatchMode mode, std::optional<double> match)
{
    CanvasScaler& scaler = componentOf<CanvasScaler>(CANVAS, "CanvasScaler");
    scaler.screenMatchMode = mode;
    // Without a match value the scaler keeps its last one. Opening mode selection sets 0.48, and
    // going back switches to Expand with 0.48 still stored, so a later switch to matching has to
    // pass its own value.
    if (match) scaler.matchWidthOrHeight = *match;
}

void MainMenu::ModeSelectionpanel()
{
    // Each panel is laid out for its own canvas fit, so the fit is changed together with the
    // panel: 0.48 here, 0.85 for the level lists.
    screenFit(ScreenMatchMode::MatchWidthOrHeight, 0.48);
    show(ModeSelection_Panel);
    hide(MainMenu_Panel);
    startRoutine("animator", animator());
}

void MainMenu::ModeSelectionBackBTN()
{
    screenFit(ScreenMatchMode::Expand);
    hide(ModeSelection_Panel);
    show(MainMenu_Panel);
}

void MainMenu::Go_To_Level_Selection()
{
    screenFit(ScreenMatchMode::MatchWidthOrHeight, 0.85);
    hide(ModeSelection_Panel);
    show(LevelSelection_Panel);
}

void MainMenu::LevelSelectionBackBTN()
{
    // Coming back from the levels uses 0.4, not the 0.48 set when mode selection is opened from
    // the main menu.
    screenFit(ScreenMatchMode::MatchWidthOrHeight, 0.4);
    show(ModeSelection_Panel);
    hide(LevelSelection_Panel);
}

void MainMenu::Go_To_Level_Selection_CityMode()
{
    screenFit(ScreenMatchMode::MatchWidthOrHeight, 0.85);
    hide(ModeSelection_Panel);
    // The mini-bus levels' panel, as Go_To_Level_Selection shows the city-bus one.
    show(LevelSelectionCityMode_Panel);
}

void MainMenu::LevelSelectionBackBTN_CityMode()
{
    show(ModeSelection_Panel);
    hide(LevelSelectionCityMode_Panel);
}

void MainMenu::Go_To_Garage()
{
    screenFit(ScreenMatchMode::Expand);
    show(Garage_Panel);
    // By its class name: the menu turns the garage camera on without linking the effects.
    Component* orbit = componentNamed(GarageCamera, "RG_RotateAround1");
    // Thrown after the garage panel is shown and before mode selection is hidden, so without the
    // component both panels stay up.
    if (orbit == nullptr) throw MissingReference("'" + GarageCamera->path() + "' has no RG_RotateAround1");
    orbit->setEnabled(true);
    hide(ModeSelection_Panel);
}

void MainMenu::Settingpanel()
{
    withAds([](AdsManager& a) { a.showRectangleBannerBottomLeft(); });
    show(Setting_Panel);
    hide(MainMenu_Panel);
}

void MainMenu::SettingSave()
{
    // Closes the panel and its banner only. The control choice has nothing left to store at this
    // point, because chooseControl writes it at the moment the player taps it.
    withAds([](AdsManager& a) { a.hideBottomLeftBanner(); });
    hide(Setting_Panel);
    show(MainMenu_Panel);
}

// The setting is stored and applied in one step: 0 is the steering wheel and 1 the touch screen.
// Tapping the touch button stores 1, sets TouchScreen, reads 1 back and sets the same scheme
// again. The buttons pass only these two values.
void MainMenu::chooseControl(int value)
{
    prefs().setInt(keys::control, value);
    ControlScheme::set(value == 0 ? ControlScheme::SteeringWheel : ControlScheme::TouchScreen);
    const int saved = prefs().getInt(keys::control);
    if (saved == 0) ControlScheme::set(ControlScheme::SteeringWheel);
    if (saved == 1) ControlScheme::set(ControlScheme::TouchScreen);
}

void MainMenu::SteeringControl()
{
    chooseControl(0);
}

void MainMenu::ScreenTouch()
{
    chooseControl(1);
}

void MainMenu::ScreenMatchwidth()
{
    screenFit(ScreenMatchMode::MatchWidthOrHeight, 0.85);
}

void MainMenu::ScreenExpand()
{
    // The match value is stored along with the Expand mode, unlike in the panel steps that use
    // Expand and leave the stored value alone.
    screenFit(ScreenMatchMode::Expand, 0.85);
}

void MainMenu::Exitpanel()
{
    withAds([](AdsManager& a) { a.showRectangleBannerBottomLeft(); });
    show(Exit_Panel);
    hide(MainMenu_Panel);
}

void MainMenu::ExitBtnYes()
{
    application().quit();
}

void MainMenu::ExitBtnNO()
{
    // Undoes the rectangle raised by Exitpanel and asks for both top banners again before the menu
    // returns.
    withAds([](AdsManager& a) { a.hideBottomLeftBanner(); });
    withAds([](AdsManager& a) { a.showBannerTopRight(); });
    withAds([](AdsManager& a) { a.showBannerTopLeft(); });
    hide(Exit_Panel);
    show(MainMenu_Panel);
}

void MainMenu::InterstitialLoad()
{
    // Despite the name, this shows an interstitial and does not just load one.
    withAds([](AdsManager& a) { a.showInterstitial(); });
}

// ---- links ----------------------------------------------------------------------

void MainMenu::Privacy_Police()
{
    // The address, like those of the other links below, is a bound field, so it is set in the
    // scene data and not in code.
    application().openURL(PrivacyPolicyURL);
}

void MainMenu::Rate_Us()
{
    application().openURL(RateUsURL);
}

void MainMenu::More_Games()
{
    application().openURL(MoreGamesURL);
}

void MainMenu::Car_Game()
{
    application().openURL(CarGameURL);
}

void MainMenu::Bus_Game()
{
    application().openURL(BusGameURL);
}

// ---- loading a level ------------------------------------------------------------

void MainMenu::LevelSelection(int levels)
{
    hide(CANVAS);
    // LevelNo is cross-scene state, so it has to be set before the load starts; the level scene
    // can then read which level was picked.
    LevelNo = levels;
    screenFit(ScreenMatchMode::MatchWidthOrHeight, 0.85);
    Audio_Source[0]->pause();
    show(Loading);
    // The button returns at once; the waits, the advertisements and the load itself go on in the
    // routine, behind the loading cover.
    startRoutine("Level_Loading", Level_Loading());
}

Routine MainMenu::Level_Loading()
{
    show(LevelSelection_Panel);
    withAds([](AdsManager& a) { a.showRectangleBannerBottomLeft(); });
    co_await wait(2);
    // Low-end devices skip the interstitial but still wait the full time, so on every device the
    // load begins about 6 seconds after the tap.
    if (!device().lowEnd()) withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(4);

    // The handle is kept in the routine's own frame, so it lives on across the waits between
    // frames.
    const std::shared_ptr<AsyncLoad> load = SceneManager::of(world()).loadSceneAsync(scenes::GamePlay);
    // Has to be set before the loop first looks at the progress; otherwise the scene could
    // activate as soon as it is ready, before the bar has been filled.
    load->allowSceneActivation = false;
    // The load holds at 0.9 until it is allowed to activate; a small
    // tolerance keeps a rounding of the last step from holding it forever.
    constexpr float kReady = 0.9f - 1e-5f;
    while (!load->isDone()) {
        // Rescales the held range to a full bar: progress 0.45 gives 0.5 and "50%", 0.3 gives
        // "33.3333%", and 0.9 gives 1 and "100%". The clamp keeps the last stretch, from 0.9 to 1,
        // at 100%.
        const float v = std::clamp(load->progress() / 0.9f, 0.0f, 1.0f);
        slider->setValue(v);
        // The default text form of a number (six significant digits), not rounded to whole percents.
        LoadingPercentage->setText(fmt::format("{:g}%", v * 100));
        // The bar is set before this line, so it already shows full when activation is allowed.
        // Setting the flag again on later passes changes nothing, and the loop ends once the scene
        // has activated and the load is done.
        if (load->progress() >= kReady) load->allowSceneActivation = true;
        // Gives the frame back to the engine; without it the loop would never let the load
        // advance.
        co_await nextFrame();
    }
    hide(LevelSelection_Panel);
    destroy(Garage);
    destroy(Players[0]);
    destroy(Players[1]);
    destroy(Players[2]);
}

void MainMenu::LevelSelection_City_mode(int levels)
{
    hide(CANVAS);
    LevelNo = levels;
    // Shown at once on the tap, on every device. The routine asks for another one 2 seconds in,
    // except on low-end devices.
    withAds([](AdsManager& a) { a.showInterstitial(); });
    Audio_Source[0]->pause();
    show(Loading);
    // This load is direct and shows no progress: the cover's bar and
    // percentage would only stand at 0% until the scene appears.
    slider->gameObject().setActive(false);
    LoadingPercentage->gameObject().setActive(false);
    startRoutine("Level_LoadingTwo", Level_LoadingTwo());
}

Routine MainMenu::Level_LoadingTwo()
{
    // The same 2 and 4 second waits as in Level_Loading, but the scene is then loaded directly,
    // with no held activation and no progress loop.
    hide(LevelSelectionCityMode_Panel);
    withAds([](AdsManager& a) { a.showRectangleBannerBottomLeft(); });
    co_await wait(2);
    if (!device().lowEnd()) withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(4);
    // Takes down the rectangle raised at the start of this routine, which has to happen before the
    // scene change ends the menu.
    withAds([](AdsManager& a) { a.hideBottomLeftBanner(); });
    SceneManager::of(world()).loadScene(scenes::MiniBusGamePlay);
}

}  // namespace bw
