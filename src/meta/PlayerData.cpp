// Choosing, saving and showing the player's picture, flag and company.
#include "meta/PlayerData.h"

#include "core/SaveKeys.h"
#include "core/SceneTerms.h"
#include "platform/runtime/FailureEndsStep.h"

#include <optional>

namespace bw {

// Keeps the player's picture, flag and company as saved text choices and mirrors each one in the
// menu's image lists. A setter shows its save button, stores the text and runs the matching select
// method, which reads the choice back from the saves, so start-up and a fresh choice take the same
// path. A picture also brings the name at its position in this table: "image3" gives index 2,
// Orsanne.
const std::array<const char*, 8> PlayerData::kNames{"Tovela", "Kesti",  "Orsanne", "Madrel",
                                                    "Vornel", "Pellux", "Quibra",  "Nimsey"};

namespace {

// K for a value "image" followed by K (1 to count), else none.
std::optional<int> imageNumber(const std::string& value, int count)
{
    // Compares whole texts, so "image10" is found with a count of 10 but gives none with a count
    // of 8.
    for (int k = 1; k <= count; ++k)
        if (value == prefKey("image", k)) return k;
    return std::nullopt;
}

// Activates element index of the first count images, then deactivates the others.
void showOnly(List<ObjRef>& images, int count, int index)
{
    show(images[index]);
    // Covers indices 0 to count - 1, so the list needs at least count elements; later ones are
    // left as they are.
    for (int i = 0; i < count; ++i)
        if (i != index) hide(images[i]);
}

}  // namespace

void PlayerData::bind(Binder<PlayerData>& b)
{
    b.field("Main", &PlayerData::Main)
        .field("savebutn", &PlayerData::savebutn)
        .field("savebutnflag", &PlayerData::savebutnflag)
        .field("SavebuttonCompany", &PlayerData::SavebuttonCompany)
        .field("loadname", &PlayerData::loadname);
    b.op("setprofilepic", &PlayerData::setprofilepic)
        .op("SetCountry", &PlayerData::SetCountry)
        .op("SetCompany", &PlayerData::SetCompany)
        .op("SetProfile", &PlayerData::SetProfile)
        .op("imageselect", &PlayerData::imageselect)
        .op("imgselect", &PlayerData::imgselect)
        .op("FlagSelect", &PlayerData::FlagSelect)
        .op("CompanySelect", &PlayerData::CompanySelect);
}

void PlayerData::onStart()
{
    failureEndsStepSilently([&] {
        // Must come before the name is read below, because it rewrites the saved name from the
        // saved picture.
        imgselect();
        FlagSelect();
        CompanySelect();
        loadname->setText(prefs().getString(keys::name));
    });
}

void PlayerData::imgselect()
{
    const auto k = imageNumber(prefs().getString(keys::pic), 8);
    // With no picture saved, or an unknown one, both the images and the saved name stay as they
    // were.
    if (!k) return;
    showOnly(Main->ProfileImages, 8, *k - 1);
    prefs().setString(keys::name, kNames[static_cast<std::size_t>(*k - 1)]);
}

void PlayerData::FlagSelect()
{
    const auto k = imageNumber(prefs().getString(keys::Flag), 10);
    if (!k) return;
    showOnly(Main->FlagImages, 10, *k - 1);
}

void PlayerData::CompanySelect()
{
    const auto k = imageNumber(prefs().getString(keys::Company), 8);
    if (!k) return;
    showOnly(Main->CompanyImages, 8, *k - 1);
}

void PlayerData::setprofilepic(const std::string& picname)
{
    failureEndsStepSilently([&] {
        show(savebutn);
        // Saved before imgselect, which takes the choice from the saves and not from picname.
        prefs().setString(keys::pic, picname);
        imgselect();
    });
}

void PlayerData::SetCountry(const std::string& FlagName)
{
    failureEndsStepSilently([&] {
        show(savebutnflag);
        prefs().setString(keys::Flag, FlagName);
        FlagSelect();
    });
}

void PlayerData::SetCompany(const std::string& CompanyName)
{
    failureEndsStepSilently([&] {
        show(SavebuttonCompany);
        prefs().setString(keys::Company, CompanyName);
        CompanySelect();
    });
}

void PlayerData::SetProfile()
{
    prefs().setInt(keys::Oncee, 1);
    show(Main->CountryPanel);
    hide(Main->ProfilePanel);
}

// Choosing a picture saves its name but leaves the text alone; this brings the text up to date.
void PlayerData::imageselect()
{
    loadname->setText(prefs().getString(keys::name));
}

}  // namespace bw
