/*
 * Checks the UI layer in three steps: how a screen size becomes a canvas scale, how nested
 * rectangles follow from that scale, and how component values are kept in range or read from JSON.
 * The base fixture empties the shared log and registers the UI types before a test builds objects
 * in its own World. A derived fixture adds a small canvas tree on top and takes the canvas space
 * that its tests hand to the rectangle methods.
 */
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTypes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bw;

namespace {

class Layout : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::get().setEcho(false);
        // The log is one shared object, so messages left by an earlier test would otherwise count
        // toward the exact error count checked below.
        Log::get().clear();
        registerUiTypes();
    }
    World w;
};

TEST_F(Layout, CanvasScaleFactorFollowsTheMatchMode)
{
    struct Case {
        ScreenMatchMode mode;
        double match;
        double width, height;
        double scale;
    };
    // With an 800x600 reference, a 1600x600 screen has a width ratio of 2 and a height ratio of 1.
    // Match 0 takes the width ratio, match 1 the height ratio, and 0.5 their geometric mean,
    // sqrt(2 x 1). Expand takes the smaller ratio and Shrink the larger: 400x1200 gives 0.5 and 2.
    // A zero width falls back to 1.
    const Case cases[] = {
        {ScreenMatchMode::MatchWidthOrHeight, 0, 800, 600, 1},
        {ScreenMatchMode::MatchWidthOrHeight, 0, 1600, 1200, 2},
        {ScreenMatchMode::MatchWidthOrHeight, 0, 1600, 600, 2},
        {ScreenMatchMode::MatchWidthOrHeight, 1, 1600, 600, 1},
        {ScreenMatchMode::MatchWidthOrHeight, 0.5, 1600, 600, std::sqrt(2.0)},
        {ScreenMatchMode::MatchWidthOrHeight, 0.5, 3200, 150, 1},  // 4x wide, 1/4 high
        {ScreenMatchMode::MatchWidthOrHeight, 7, 1600, 600, 1},  // match clamped to 1
        {ScreenMatchMode::Expand, 0, 1600, 600, 1},
        {ScreenMatchMode::Expand, 0, 400, 1200, 0.5},
        {ScreenMatchMode::Shrink, 0, 1600, 600, 2},
        {ScreenMatchMode::Shrink, 0, 400, 1200, 2},
        {ScreenMatchMode::Expand, 0, 0, 600, 1},  // no screen yet
    };
    auto& scaler = w.createObject("Canvas")->addComponent<CanvasScaler>();
    scaler.referenceResolution = {800, 600};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " match " << c.match << " screen "
                                        << c.width << "x" << c.height);
        scaler.screenMatchMode = c.mode;
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.scaleFactor(c.width, c.height), c.scale, 1e-12);
    }
}

TEST_F(Layout, UnusableReferenceResolutionIsReportedAndLeavesTheCanvasUnscaled)
{
    ObjRef canvas = w.createObject("Canvas");
    // The zero width is written inside the batch, so it is already in place when the batch ends
    // and the log is read. Exactly one error is expected, and scaleFactor then gives 1 where a
    // 800x600 reference would give 2.
    w.beginBatch();
    auto& scaler = canvas->addComponent<CanvasScaler>();
    scaler.referenceResolution = {0, 600};
    w.endBatch();
    EXPECT_EQ(Log::get().errorCount(), 1u);
    EXPECT_TRUE(Log::get().contains("CanvasScaler on 'Canvas': reference resolution 0x600 is not valid"));
    EXPECT_EQ(scaler.scaleFactor(1600, 1200), 1);
}

// A canvas laid out for 800x600 on a 1600x1200 screen (scale 2), with a
// centred panel and a button in its top-right corner.
class Rects : public Layout {
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp, so it has to be called by hand, and first: the
        // types must be registered before the components below are added.
        Layout::SetUp();
        canvas = w.createObject("Canvas");
        canvas->addComponent<Canvas>();
        canvas->addComponent<RectTransform>();
        auto& scaler = canvas->addComponent<CanvasScaler>();
        scaler.referenceResolution = {800, 600};
        panelObj = w.createObject("Panel", canvas);
        panel = &panelObj->addComponent<RectTransform>();
        panel->size = {200, 100};
        closeObj = w.createObject("Close", panelObj);
        close = &closeObj->addComponent<RectTransform>();
        // Anchor and pivot both sit at the top-right corner, so the offset of -5, -5 moves the
        // button inward from the panel's own corner.
        close->anchor = {1, 1};
        close->pivot = {1, 1};
        close->anchoredPosition = {-5, -5};
        close->size = {20, 20};
        // Taken last, once the button's parents and the scaler's reference resolution are in
        // place. 1600/800 and 1200/600 both give 2.
        space = canvasSpaceOf(*closeObj, 1600, 1200);
    }
    ObjRef canvas, panelObj, closeObj;
    RectTransform* panel = nullptr;
    RectTransform* close = nullptr;
    CanvasSpace space;
};

TEST_F(Rects, RectanglesFollowAnchorsPivotsAndTheCanvasScale)
{
    EXPECT_EQ(space.scale, 2);
    // The panel keeps its default anchor and pivot, which centre it: 400 - 100 = 300 and 300 - 50
    // = 250. The screen rectangle is the same one times 2.
    EXPECT_EQ(panel->canvasRect(space), (UiRect{300, 250, 200, 100}));
    EXPECT_EQ(panel->screenRect(space), (UiRect{600, 500, 400, 200}));
    // The panel's top-right corner is at 500, 350. The offset moves the button's corner to 495,
    // 345, and its size of 20 puts the lower-left corner at 475, 325.
    EXPECT_EQ(close->canvasRect(space), (UiRect{475, 325, 20, 20}));
    EXPECT_EQ(canvas->getComponent<RectTransform>()->canvasRect(space), (UiRect{0, 0, 800, 600}));

    struct Case {
        double x, y;
        bool inPanel, inClose;
    };
    // On screen the panel spans 600 to 1000 by 500 to 700, and the button 950 to 990 by 650 to
    // 690. The tap at 1000, 701 is on the panel's right edge but one pixel above its top.
    const Case taps[] = {
        {800, 600, true, false},   // screen centre
        {600, 500, true, false},   // panel's corner: edges count
        {599, 600, false, false},  // just left of it
        {1000, 701, false, false},
        {970, 670, true, true},    // the close button, in screen pixels
        {485, 335, false, false}, // its canvas coordinates are not screen coordinates
    };
    for (const auto& t : taps) {
        SCOPED_TRACE(testing::Message() << "tap " << t.x << ", " << t.y);
        EXPECT_EQ(panel->contains(t.x, t.y, space), t.inPanel);
        EXPECT_EQ(close->contains(t.x, t.y, space), t.inClose);
    }
}

TEST_F(Rects, AnObjectOutsideAnyScaledCanvasIsLaidOutUnscaled)
{
    ObjRef loose = w.createObject("Hud");
    auto& r = loose->addComponent<RectTransform>();
    r.anchor = {0, 0};
    r.pivot = {0, 0};
    r.anchoredPosition = {10, 10};
    // With scale 1 the rectangle runs from 10 to 60 on both axes, so 60, 60 is its far corner and
    // still counts, while x = 61 is outside.
    r.size = {50, 50};
    const CanvasSpace s = canvasSpaceOf(*loose, 1600, 1200);
    EXPECT_EQ(s.scale, 1);
    EXPECT_TRUE(r.contains(60, 60, s));
    EXPECT_FALSE(r.contains(61, 30, s));
}

TEST_F(Layout, SliderValueStaysWithinItsRange)
{
    auto& s = w.createObject("Volume")->addComponent<Slider>();
    s.minValue = 0;
    s.maxValue = 10;
    // NaN compares false with everything, so it needs its own case: it must come out as a number
    // in the range, here the maximum.
    const struct {
        double set, got;
    } cases[] = {{5, 5}, {-1, 0}, {11, 10}, {std::nan(""), 10}, {2.5, 2.5}};
    for (const auto& c : cases) {
        s.setValue(c.set);
        EXPECT_EQ(s.value(), c.got) << "set " << c.set;
    }
    // There is no setValue call between this write and the read, so the limits must hold for a
    // range changed after the value was set: 2.5 becomes 2.
    s.maxValue = 2;
    EXPECT_EQ(s.value(), 2) << "a narrowed range pulls the value in";
    s.wholeNumbers = true;
    s.maxValue = 10;
    s.setValue(3.6);
    EXPECT_EQ(s.value(), 4);
    s.minValue = 5;
    s.maxValue = 1;  // a reversed range is the minimum alone
    EXPECT_EQ(s.value(), 5);
}

TEST_F(Layout, ImageFillIsClampedHoweverItWasSet)
{
    auto& img = w.createObject("Fuel")->addComponent<Image>();
    img.setFillAmount(1.5);
    EXPECT_EQ(img.fillAmount(), 1);
    img.setFillAmount(-0.5);
    EXPECT_EQ(img.fillAmount(), 0);

    // The field read below needs a load context, but a plain number refers to no object, so an
    // empty reference is enough.
    struct NoRefs : LoadContext {
        ObjRef resolveObject(const json&) override { return {}; }
    } ctx;
    const ComponentType* type = TypeRegistry::get().find("Image");
    // Goes through the registered field binding, the way scene data arrives, and not through
    // setFillAmount. The clamp has to hold on this route as well: 3 becomes 1.
    type->findField("fillAmount")->read(&img, json(3), ctx);
    EXPECT_EQ(img.fillAmount(), 1);
}

TEST_F(Layout, UiTypesAreRegisteredWithNamedEnumFields)
{
    for (const char* name : {"Canvas", "CanvasScaler", "RectTransform", "Text", "Button", "Slider", "Image"})
        EXPECT_NE(TypeRegistry::get().find(name), nullptr) << name;
    struct NoRefs : LoadContext {
        ObjRef resolveObject(const json&) override { return {}; }
    } ctx;
    auto& label = w.createObject("Label")->addComponent<Text>();
    const ComponentType* text = TypeRegistry::get().find("Text");
    text->findField("text")->read(&label, json("Stop 3"), ctx);
    // Enum fields are read by name. A name outside the enum, such as "Fit" for the match mode
    // below, must throw BindError and not pick some value.
    text->findField("alignment")->read(&label, json("MiddleCenter"), ctx);
    EXPECT_EQ(label.text(), "Stop 3");
    EXPECT_EQ(label.alignment, TextAnchor::MiddleCenter);
    auto& scaler = w.createObject("Canvas")->addComponent<CanvasScaler>();
    TypeRegistry::get().find("CanvasScaler")->findField("referenceResolution")->read(&scaler, json::parse("[1080, 1920]"), ctx);
    EXPECT_EQ(scaler.referenceResolution, (UiVec2{1080, 1920}));
    EXPECT_THROW(TypeRegistry::get().find("CanvasScaler")->findField("screenMatchMode")->read(&scaler, json("Fit"), ctx),
                 BindError);
}

}  // namespace
