#pragma once
// The main menu's controller: opens the right first panel, unlocks level
// buttons and the second mode from saved progress, shows the balance, and
// leads to the settings, the garage, the exit dialog, the links and the
// levels of both modes.
//
// The city-bus mode (scene "GamePlay") has the level list Level_Buttons,
// unlocked by "levels"+k; the mini-bus mode (scene "Mini_Bus_GamePlay")
// has Level_City, unlocked by "LevelsCity"+k, and the mode button City_Mode.
#include "core/CrossSceneState.h"
#include "platform/runtime/Script.h"
#include "platform/services/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <optional>
#include <string>

namespace bw {

class MainMenu : public Script {
public:
    // Panels.
    ObjRef MainMenu_Panel;
    ObjRef Exit_Panel;
    ObjRef Setting_Panel;
    ObjRef Garage_Panel;
    ObjRef ModeSelection_Panel;
    ObjRef LevelSelection_Panel;
    ObjRef LevelSelectionCityMode_Panel;
    ObjRef Loading;  // loading cover with slider and LoadingPercentage
    ObjRef CANVAS;   // root of the menu interface; carries the canvas scaler
    ObjRef ProfilePanel;
    ObjRef CountryPanel;
    ObjRef CompanyPanel;
    List<ObjRef> ProfileImages;
    List<ObjRef> FlagImages;
    List<ObjRef> CompanyImages;

    // The garage set and the menu's scene pieces.
    ObjRef GarageCamera;  // carries the orbit camera RG_RotateAround1 once it exists
    CompRef<Button> City_Mode;  // the mini-bus mode button, with its animator
    ObjRef Lock_Mode2;
    CompRef<Button> PickAndDrop_Mode;  // the city-bus mode button, with its animator
    ObjRef Garage;
    ObjRef ReflectionProbe;
    ObjRef Vehicleselection;
    List<CompRef<Button>> Level_Buttons;  // each with its lock overlay as first child
    List<CompRef<Button>> Level_City;
    List<ObjRef> Players;

    // The balance, on every panel that shows it.
    CompRef<Text> Total_Coins;
    CompRef<Text> Mode_Coins;
    CompRef<Text> Level_Coins;
    CompRef<Text> Level_Coins2;
    CompRef<Text> CustomizationCoins1;
    CompRef<Text> CustomizationCoins2;
    CompRef<Text> CustomizationCoins3;

    CompRef<Text> LoadingPercentage;
    CompRef<Slider> slider;
    List<CompRef<AudioSource>> Audio_Source;  // element 0: the menu music

    // The links.
    std::string PrivacyPolicyURL;
    std::string RateUsURL;
    std::string MoreGamesURL;
    std::string CarGameURL;
    std::string BusGameURL;

    // Zero-based level of the mode about to be played, read by the level scenes.
    static inline int& LevelNo = CrossSceneState::LevelNo;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

    void ModeSelectionpanel();
    void ModeSelectionBackBTN();
    void Go_To_Level_Selection();
    void LevelSelectionBackBTN();
    void LevelSelection(int levels);
    void Go_To_Level_Selection_CityMode();
    void LevelSelectionBackBTN_CityMode();
    void LevelSelection_City_mode(int levels);
    void Go_To_Garage();
    void Settingpanel();
    void SettingSave();
    void SteeringControl();
    void ScreenTouch();
    void ScreenMatchwidth();
    void ScreenExpand();
    void Exitpanel();
    void ExitBtnYes();
    void ExitBtnNO();
    void InterstitialLoad();
    void Privacy_Police();
    void Rate_Us();
    void More_Games();
    void Car_Game();
    void Bus_Game();

    static void bind(Binder<MainMenu>& b);

private:
    // The canvas scaler's match mode, and its match value when given.
    void screenFit(ScreenMatchMode mode, std::optional<double> match = std::nullopt);
    // Writes the chosen scheme, then applies the scheme the saved value names.
    void chooseControl(int value);
    void startSteps();
    void showBalance();

    Routine GarageLoad();
    Routine falseanimator();
    Routine animator();
    Routine Level_Loading();
    Routine Level_LoadingTwo();
};

}  // namespace bw
