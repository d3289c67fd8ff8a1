// The player profile on the real main-menu scene: choices saved and shown,
// the fixed names, the flow from picture to company by the panels' buttons.
#include "GameTestSupport.h"

#include "meta/PlayerData.h"
#include "platform/ui/CanvasScaler.h"

#include <map>

namespace bw::test {
namespace {

const std::string kProfile = "CANVAS/ProfilePanel";
const std::string kCountry = "CANVAS/CountryPanel";
const std::string kCompany = "CANVAS/CompanyPanel";

class Profile : public GameWorld {
protected:
    // Strings and the Oncee flag are passed separately because the store keeps that flag as an
    // integer. Without it the menu treats the start as the first one and offers the profile panel.
    void start(std::map<std::string, std::string> saved = {}, bool oncee = false)
    {
        for (const auto& [key, value] : saved) store().setString(key, value);
        if (oncee) store().setInt("Oncee", 1);
        boot(4096);
        load("MainMenu");
        frames(1);
    }
    PlayerData& data() { return script<PlayerData>(); }
    // Indices of the active objects of an image list.
    static std::vector<int> shown(const List<ObjRef>& images)
    {
        std::vector<int> out;
        // The indices count from zero while the saved values count from one, so image3 appears as
        // 2. An image's own flag is read, so the result also holds while its panel is closed.
        for (int i = 0; i < images.length(); ++i)
            if (images[i]->activeSelf()) out.push_back(i);
        return out;
    }
    std::vector<int> pictures() { return shown(data().Main->ProfileImages); }
    std::vector<int> flags() { return shown(data().Main->FlagImages); }
    std::vector<int> companies() { return shown(data().Main->CompanyImages); }
    // This is the name on the screen, not the one under the store's "name" key; the two differ
    // until the text is refreshed.
    std::string name() { return data().loadname->text(); }
};

TEST_F(Profile, AFreshInstallShowsNoChoiceAndNoName)
{
    start();
    EXPECT_EQ(pictures(), std::vector<int>{});
    EXPECT_EQ(flags(), std::vector<int>{});
    EXPECT_EQ(companies(), std::vector<int>{});
    EXPECT_EQ(name(), "");
    EXPECT_FALSE(store().hasKey("name"));
}

TEST_F(Profile, EachPictureShowsItselfAloneAndSavesItsName)
{
    start();
    // Picture k lies at index k - 1 in both the image list and the name table: image5 shows index
    // 4 and saves "Vornel". Going through them in turn also proves that the previous picture is
    // switched off.
    for (int k = 1; k <= 8; ++k) {
        data().setprofilepic("image" + std::to_string(k));
        EXPECT_EQ(pictures(), std::vector<int>{k - 1});
        EXPECT_EQ(store().getString("pic"), "image" + std::to_string(k));
        EXPECT_EQ(store().getString("name"), PlayerData::kNames[k - 1]);
    }
    // The loop compares against the same table the code uses, so it would not notice a changed
    // name. This check pins the names and their order.
    EXPECT_EQ(std::vector<std::string>(PlayerData::kNames.begin(), PlayerData::kNames.end()),
              (std::vector<std::string>{"Tovela", "Kesti", "Orsanne", "Madrel", "Vornel", "Pellux", "Quibra", "Nimsey"}));
}

TEST_F(Profile, ThePictureShowsItsSaveButtonButTheNameWaitsForImageselect)
{
    start();
    EXPECT_FALSE(data().savebutn->activeSelf());
    data().setprofilepic("image5");
    EXPECT_TRUE(data().savebutn->activeSelf());
    EXPECT_EQ(pictures(), std::vector<int>{4});
    EXPECT_EQ(store().getString("name"), "Vornel");
    // Choosing a picture writes the name to the store at once, but the text changes only when
    // imageselect() runs.
    EXPECT_EQ(name(), "");
    data().imageselect();
    EXPECT_EQ(name(), "Vornel");
}

TEST_F(Profile, FlagsAndCompaniesShowTheirChoiceAlone)
{
    start();
    // The last flag has a two-digit number, so the whole number has to be matched: image10 is
    // index 9 and must not be taken for image1, which is chosen next.
    data().SetCountry("image10");
    EXPECT_EQ(flags(), std::vector<int>{9});
    EXPECT_TRUE(data().savebutnflag->activeSelf());
    data().SetCountry("image1");
    EXPECT_EQ(flags(), std::vector<int>{0});
    data().SetCompany("image8");
    EXPECT_EQ(companies(), std::vector<int>{7});
    EXPECT_TRUE(data().SavebuttonCompany->activeSelf());
    EXPECT_EQ(store().getString("Flag"), "image1");
    EXPECT_EQ(store().getString("Company"), "image8");
}

TEST_F(Profile, AValueOutsideTheListsChangesNothingShown)
{
    // Valid choices are set first, so that "nothing changed" can be told from "nothing shown".
    start({{"pic", "image3"}, {"Flag", "image2"}, {"Company", "image4"}});
    // The values lie just outside 1 to 8 or differ from a valid one only in case, a leading zero
    // or by being empty, so the match has to be on the exact text.
    for (const char* bad : {"image0", "image9", "Image1", "image01", ""}) {
        data().setprofilepic(bad);
        EXPECT_EQ(pictures(), std::vector<int>{2}) << bad;
        // No name was saved above; "Orsanne" was written at the start from image3, and a bad value
        // must not replace it.
        EXPECT_EQ(store().getString("name"), "Orsanne") << bad;
        EXPECT_EQ(store().getString("pic"), bad) << "saved all the same";
    }
    // The flag list ends at 10 and the company list at 8, so image11 and image9 are the first
    // values past each end.
    data().SetCountry("image11");
    EXPECT_EQ(flags(), std::vector<int>{1});
    data().SetCompany("image9");
    EXPECT_EQ(companies(), std::vector<int>{3});
}

TEST_F(Profile, AStartShowsTheSavedChoicesAndName)
{
    // The saved name differs on purpose from the one that belongs to image2, so the text shows
    // which of the two wins.
    start({{"pic", "image2"}, {"name", "Someone"}, {"Flag", "image7"}, {"Company", "image1"}}, true);
    EXPECT_EQ(pictures(), std::vector<int>{1});
    EXPECT_EQ(flags(), std::vector<int>{6});
    EXPECT_EQ(companies(), std::vector<int>{0});
    EXPECT_EQ(name(), "Kesti") << "the picture's own name is written before the text is set";
}

TEST_F(Profile, AMissingImageEndsTheChoiceSilentlyAfterTheKeyIsSaved)
{
    start();
    // The last image is destroyed while the first one is chosen. The display goes through the
    // whole list, so image 0 is already on when the missing entry ends it. This fixes the order of
    // the steps: save the key, switch the images, then write the name.
    w().destroyImmediate(data().Main->ProfileImages[7]);
    data().setprofilepic("image1");
    EXPECT_EQ(store().getString("pic"), "image1");
    EXPECT_TRUE(data().Main->ProfileImages[0]->activeSelf());
    EXPECT_FALSE(store().hasKey("name")) << "the display failed before the name";
    EXPECT_TRUE(errors().empty());
}

TEST_F(Profile, TheFirstStartFlowRunsFromPictureToCompanyAndBackToTheMainPanel)
{
    start();
    ASSERT_TRUE(active(kProfile));
    // From here on the panels' own buttons are pressed, so the links set up in the scene are
    // tested along with the script.
    ASSERT_TRUE(press(kProfile + "/Picture6"));
    EXPECT_EQ(name(), "Pellux") << "the picture buttons refresh the name as well";
    ASSERT_TRUE(press(kProfile + "/savebutn"));
    EXPECT_EQ(store().getInt("Oncee"), 1);
    EXPECT_FALSE(active(kProfile));
    EXPECT_TRUE(active(kCountry));

    EXPECT_FALSE(press(kCountry + "/savebutnflag")) << "hidden until a flag is chosen";
    ASSERT_TRUE(press(kCountry + "/Flag4"));
    ASSERT_TRUE(press(kCountry + "/savebutnflag"));
    EXPECT_FALSE(active(kCountry));
    EXPECT_TRUE(active(kCompany));

    ASSERT_TRUE(press(kCompany + "/Company3"));
    ASSERT_TRUE(press(kCompany + "/SavebuttonCompany"));
    EXPECT_FALSE(active(kCompany));
    EXPECT_TRUE(active("CANVAS/MainMenu_Panel"));
    EXPECT_EQ(comp<CanvasScaler>("CANVAS").screenMatchMode, ScreenMatchMode::Expand);
    // The choices survive the closing of their panels: Picture6, Flag4 and Company3 are indices 5,
    // 3 and 2.
    EXPECT_EQ(pictures(), std::vector<int>{5});
    EXPECT_EQ(flags(), std::vector<int>{3});
    EXPECT_EQ(companies(), std::vector<int>{2});

    // The profile can be changed again from the main panel.
    ASSERT_TRUE(press("CANVAS/MainMenu_Panel/Profile"));
    EXPECT_TRUE(active(kProfile));
    EXPECT_FALSE(active("CANVAS/MainMenu_Panel"));
}

}  // namespace
}  // namespace bw::test
