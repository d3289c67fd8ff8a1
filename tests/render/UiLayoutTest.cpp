// Layout, clicks and keys on the render fixture's board, with no GL: what
// the window and the scenario commands share.
#include "BoardSession.h"
#include "platform/input/Input.h"
#include "platform/runtime/Log.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/DrivingControls.h"
#include "screen/AdsOverlay.h"
#include "screen/PlayerInput.h"
#include "render/SceneView.h"
#include "screen/UiLayout.h"

#include <gtest/gtest.h>

namespace bw::test {
namespace {

using screen::UiItem;

// Asks the screen code where things lie and what a click or key does, without drawing a pixel. The
// fixture finds objects by path in the session's world and lays the canvases out afresh for each
// question, so a test may hide or move an object and ask again. Presses are seen through the click
// total the board's buttons leave in the preference store. Clicks go by screen position, keys go
// through the world's keyboard driver, and the camera's view is gathered from the same world. The
// key names and banner slots at the end need no session.
class Board : public BoardSession {
protected:
    const GameObject& object(const char* path) { return world().findByPath(path).get(); }
    UiRect rect(const char* path, double w = 1280, double h = 720)
    {
        // Items are matched by the object's address, so the path must lead to the very object the
        // layout met.
        for (const UiItem& item : screen::layoutCanvases(world(), w, h))
            if (item.object == &object(path)) return item.rect;
        // The failure does not stop the test: an empty rectangle goes back and the caller's own
        // comparison still runs.
        ADD_FAILURE() << path << " not laid out";
        return {};
    }
    int clicks() { return session_->store().getInt("Demo_Clicks"); }
};

TEST_F(Board, RectTransformsPlaceAndScaleWithTheCanvas)
{
    // Anchored 40 units in from the top-left corner, 300 x 100, on a 1280 x 720 reference.
    EXPECT_EQ(rect("Canvas/AddButton"), (UiRect{40, 720 - 40 - 100, 300, 100}));
    // Twice the reference size: everything doubles.
    EXPECT_EQ(rect("Canvas/AddButton", 2560, 1440), (UiRect{80, 1440 - 80 - 200, 600, 200}));
    // Anchored to the bottom-right corner: x is 1280 - 40 - 200 = 1040, and y is simply 40, since
    // y counts up from the bottom.
    EXPECT_EQ(rect("Canvas/Locked"), (UiRect{1280 - 40 - 200, 40, 200, 80}));
    // A label without a rectangle covers its button.
    EXPECT_EQ(rect("Canvas/AddButton/Label"), rect("Canvas/AddButton"));
}

TEST_F(Board, PanelsWithoutRectanglesAreLaidOutInAGrid)
{
    const UiRect title = rect("Canvas/Menu/Title");
    const UiRect bar = rect("Canvas/Menu/Bar");
    std::vector<UiRect> cells;
    // Back is one of the grid's cells too, not a part of the bar.
    for (const char* b : {"One", "Two", "Three", "Four", "Back"}) cells.push_back(rect((std::string("Canvas/Menu/") + b).c_str()));
    EXPECT_GT(title.y, 600);  // a title line at the top
    EXPECT_LT(bar.y, 100);    // the bar at the bottom
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const UiRect& a = cells[i];
        EXPECT_GT(a.width, 50);
        EXPECT_GT(a.height, 30);
        EXPECT_GE(a.x, 0);
        EXPECT_LE(a.x + a.width, 1280);
        EXPECT_LE(a.y + a.height, title.y);
        EXPECT_GE(a.y, bar.y + bar.height);
        for (std::size_t j = i + 1; j < cells.size(); ++j) {
            const UiRect& b = cells[j];
            // Two cells are apart if one ends before the other starts on either axis; sharing an
            // edge still counts as apart.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
}

TEST_F(Board, AClickPressesTheTopmostInteractableButtonUnderIt)
{
    struct Case {
        double x, y;
        // A running total, not the gain of this click, so the order of the cases matters.
        int clicksAfter;  // AddButton adds 1, Cover (drawn over its right part) adds 5
        const char* what;
    };
    // AddButton spans x 40 to 340 and y 580 to 680. The first click adds 1; the second adds only
    // Cover's 5, making 6, as the button below gets nothing. x = 20 misses AddButton, and (1140,
    // 80) is the middle of Locked, so the total stays at 6.
    const Case cases[] = {
        {100, 630, 1, "on AddButton alone"},
        {300, 630, 6, "where Cover lies over AddButton"},
        {20, 630, 6, "beside AddButton"},
        {1280 - 140, 80, 6, "on the button that is not interactable"},
    };
    for (const Case& c : cases) {
        screen::clickScreen(world(), 1280, 720, c.x, c.y);
        EXPECT_EQ(clicks(), c.clicksAfter) << c.what;
    }
    // Asking for the button presses nothing. Once AddButton is hidden, the same point has no
    // button.
    EXPECT_EQ(screen::buttonAt(world(), 1280, 720, 100, 630), object("Canvas/AddButton").getComponent<Button>());
    world().findByPath("Canvas/AddButton").get().setActive(false);
    EXPECT_EQ(screen::buttonAt(world(), 1280, 720, 100, 630), nullptr);
}

TEST_F(Board, KeysPressTheDrivingControlsOnlyWhileTheyAreShown)
{
    const ObjRef o = world().createObject("Controls");
    auto& controls = o.get().addComponent<DrivingControls>();
    auto& keys = screen::KeyboardDriver::of(world());
    keys.keyDown(screen::GameKey::Accelerate);
    keys.keyDown(screen::GameKey::SteerLeft);
    EXPECT_EQ(controls.throttle, 1);
    EXPECT_TRUE(controls.left);
    EXPECT_EQ(controls.wheel, -1);
    keys.keyUp(screen::GameKey::SteerLeft);
    EXPECT_FALSE(controls.left);
    EXPECT_EQ(controls.wheel, 0);

    // Hidden, the controls hear nothing; shown again with the key still held, it takes hold.
    o.get().setActive(false);
    // Cleared by hand, so that the 1 seen later can come only from Accelerate, which was never let
    // go.
    controls.throttle = 0;
    keys.keyDown(screen::GameKey::Brake);
    EXPECT_EQ(controls.brake, 0);
    o.get().setActive(true);
    // Brake went down while the controls were hidden, yet after a step it holds as well: the
    // driver remembers keys that had nothing to work.
    session_->step();
    EXPECT_EQ(controls.throttle, 1);
    EXPECT_EQ(controls.brake, 1);
}

TEST_F(Board, TheViewKeepsWhatTheCameraSeesStandingThingsFirst)
{
    // Counts the instances in flat or standing batches. It gathers the scene on every call, so it
    // sees objects hidden or moved since the last one.
    const auto instances = [&](bool flat) {
        int n = 0;
        for (const render::DrawBatch& b : render::gatherScene(world(), 16.0 / 9).batches) n += b.flat == flat ? static_cast<int>(b.instances.size()) : 0;
        return n;
    };
    const render::SceneView view = render::gatherScene(world(), 16.0 / 9);
    ASSERT_TRUE(view.hasCamera);
    // The box, the painted board (a batch of its own for its texture), then the ground.
    ASSERT_EQ(view.batches.size(), 3u);
    EXPECT_FALSE(view.batches[0].flat);
    EXPECT_NE(view.batches[1].texture, nullptr);
    EXPECT_TRUE(view.batches[2].flat);
    EXPECT_TRUE(view.sunOn && view.shadows);
    // With the painted box hidden, Box is the only standing instance, so a count of 0 below means
    // Box itself was left out.
    world().findByPath("PaintedBox").get().setActive(false);
    EXPECT_EQ(instances(false), 1);
    // Behind the camera, or off to the side beyond the view, the box is left out.
    for (const Vec3 at : {Vec3{0, 1, -20}, Vec3{60, 1, 0}}) {
        world().findByPath("Box").get().setPosition(at);
        EXPECT_EQ(instances(false), 0) << at.x << " " << at.z;
    }
    EXPECT_EQ(instances(true), 1);
}

TEST_F(Board, EscapePressesTheBackButtonWhileItIsShown)
{
    auto& keys = screen::KeyboardDriver::of(world());
    keys.keyDown(screen::GameKey::Back);
    EXPECT_EQ(clicks(), 5);
    world().findByPath("Canvas/Menu/Back").get().setActive(false);
    keys.keyDown(screen::GameKey::Back);
    EXPECT_EQ(clicks(), 5);
}

TEST(KeyNames, ArrowsAndLettersNameTheSameKeys)
{
    EXPECT_EQ(screen::parseGameKey("w"), screen::GameKey::Accelerate);
    EXPECT_EQ(screen::parseGameKey("up"), screen::GameKey::Accelerate);
    EXPECT_EQ(screen::parseGameKey("a"), screen::GameKey::SteerLeft);
    EXPECT_EQ(screen::parseGameKey("escape"), screen::GameKey::Back);
    // A name that is no game key gives an empty result instead of some default key.
    EXPECT_EQ(screen::parseGameKey("q"), std::nullopt);
    EXPECT_EQ(screen::gameKeyName(screen::GameKey::SteerRight), "right");
}

TEST(BannerSlots, EachPositionSitsOnItsEdgeOrCorner)
{
    using sdk::AdPosition;
    // Rectangles start at the bottom-left: a 50 high banner at the top has y = 720 - 50 = 670, and
    // a centred 300 x 250 one sits at (1280 - 300) / 2 = 490 and (720 - 250) / 2 = 235.
    const sdk::AdSize standard = sdk::AdSize::standard();
    EXPECT_EQ(screen::bannerRect(standard, AdPosition::TopLeft, 1280, 720), (UiRect{0, 670, 320, 50}));
    EXPECT_EQ(screen::bannerRect(standard, AdPosition::BottomRight, 1280, 720), (UiRect{960, 0, 320, 50}));
    EXPECT_EQ(screen::bannerRect(sdk::AdSize::mediumRectangle(), AdPosition::Center, 1280, 720), (UiRect{490, 235, 300, 250}));
    EXPECT_EQ(screen::bannerRect(sdk::AdSize::adaptive(sdk::AdSize::kFullWidth), AdPosition::Bottom, 1280, 720),
              (UiRect{0, 0, 1280, 60}));
}

}  // namespace
}  // namespace bw::test
