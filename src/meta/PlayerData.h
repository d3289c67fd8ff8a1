#pragma once
// The player profile of the main menu: one of eight pictures (each with
// its fixed player name), one of ten flags and one of eight companies, each
// saved as a text key and shown by activating exactly one object of the
// menu's matching image list.
#include "menu/MainMenu.h"
#include "platform/runtime/Script.h"
#include "platform/ui/Text.h"

#include <array>
#include <string>

namespace bw {

class PlayerData : public Script {
public:
    CompRef<MainMenu> Main;     // owner of the image lists and panels
    ObjRef savebutn;            // picture panel's save button, shown once a picture is chosen
    ObjRef savebutnflag;        // flag panel's save button
    ObjRef SavebuttonCompany;   // company panel's save button
    CompRef<Text> loadname;     // the saved player name

    // The name that goes with each picture, "image1" first.
    static const std::array<const char*, 8> kNames;

    void onStart() override;

    void setprofilepic(const std::string& picname);
    void SetCountry(const std::string& FlagName);
    void SetCompany(const std::string& CompanyName);
    void SetProfile();
    void imageselect();
    void imgselect();
    void FlagSelect();
    void CompanySelect();

    static void bind(Binder<PlayerData>& b);
};

}  // namespace bw
