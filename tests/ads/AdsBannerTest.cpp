// Banner slots: creation on the first show, load events, show and hide,
// unit rotation and the hide groups.
#include "FakeAdsSdk.h"

using namespace bw;
using namespace bw::test;

namespace {

using Ids = std::vector<std::optional<std::string>>;
using Slot = AdsManager::BannerSlot;
// Drives the manager's banner slots against a fake SDK that records created views in order and
// lets a test fire their events by hand. A fired event changes nothing until frame() delivers it,
// so the checks on flags come after a frame. The index of a view in ads->banners and its unit
// together show how far the rotation has gone. Some tests call the shows directly, while the last
// goes through the binding table.
const std::string kTest(AdsManager::TestBannerUnitId);

class AdsBanner : public AdsFixture {
protected:
    // Two different default units make a rotation step visible. The lambda holds the parameters by
    // reference, so it must run before this method returns.
    AdsManager& manager(Ids ids = {"A", "B"}, bool testAds = false)
    {
        return makeManager([&](AdsManager& a) {
            a.bannerIds = List<std::optional<std::string>>(ids);
            a.ShowTestAds = testAds;
        });
    }
    // Lists units in creation order and keeps replaced views, so it is a history of creations
    // rather than of what is on screen.
    std::vector<std::string> units() const
    {
        std::vector<std::string> out;
        for (const auto& b : ads->banners) out.push_back(b->unit);
        return out;
    }
};

TEST_F(AdsBanner, AShowCreatesAndLoadsAViewWhoseLoadedEventSetsBothFlags)
{
    AdsManager& m = manager();
    m.showBannerTopLeft();
    ASSERT_EQ(ads->banners.size(), 1u);
    // Position, size and the single load call are fixed at creation, before any event arrives.
    const FakeBanner& b = *ads->banners[0];
    EXPECT_EQ(b.position, AdPosition::TopLeft);
    EXPECT_EQ(b.size, AdSize::standard());
    EXPECT_EQ(b.calls, std::vector<std::string>{"load"});
    EXPECT_FALSE(m.banner(Slot::TopLeft).showing) << "the loaded event sets Showing, not the show";

    ads->banners[0]->loaded();
    EXPECT_FALSE(m.banner(Slot::TopLeft).loaded) << "the event waits for the main thread";
    frame();
    EXPECT_TRUE(m.banner(Slot::TopLeft).loaded);
    EXPECT_TRUE(m.banner(Slot::TopLeft).showing);
}

// A show while the first view is still loading destroys it and takes the next unit, B. The slot
// must then ignore events from the old view, or a late one would mark the new view as loaded.
TEST_F(AdsBanner, ASecondShowWhileLoadingReplacesTheViewAndOnlyTheNewOneCounts)
{
    AdsManager& m = manager();
    m.showBannerTopLeft();
    m.showBannerTopLeft();
    ASSERT_EQ(units(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(ads->banners[0]->destroyed);

    ads->banners[0]->loaded();  // the replaced view reports late
    frame();
    EXPECT_FALSE(m.banner(Slot::TopLeft).loaded);
    ads->banners[1]->loaded();
    frame();
    EXPECT_TRUE(m.banner(Slot::TopLeft).loaded);
    EXPECT_EQ(m.banner(Slot::TopLeft).view, ads->banners[1]);
}

// Hiding keeps loaded set, which is what lets the next show reuse the view: the call list holds
// one load, then hide and show.
TEST_F(AdsBanner, ShowHideShowReusesTheLoadedView)
{
    AdsManager& m = manager();
    m.showBannerTopLeft();
    ads->banners[0]->loaded();
    frame();
    m.hideTopLeftBanner();
    EXPECT_TRUE(m.banner(Slot::TopLeft).loaded);
    EXPECT_FALSE(m.banner(Slot::TopLeft).showing);
    m.showBannerTopLeft();
    EXPECT_TRUE(m.banner(Slot::TopLeft).showing);
    EXPECT_EQ(ads->banners.size(), 1u);
    EXPECT_EQ(ads->banners[0]->calls, (std::vector<std::string>{"load", "hide", "show"}));
    // No rotation step was taken: the next creation uses B.
    m.showBannerTop();
    EXPECT_EQ(ads->banners[1]->unit, "B");
}

// Three shows in three different slots share one counter. With two units the index goes 0, 1, 0
// and is left at 1. An empty entry shows the test unit yet still uses up its turn, whereas an
// empty list or the test switch leaves the counter at 0.
TEST_F(AdsBanner, RotationTakesTheConfiguredUnitsInTurnAcrossSlots)
{
    struct Case {
        Ids ids;
        bool testAds;
        std::vector<std::string> units;
        int bannerIncAfter;
    };
    const Case cases[] = {
        {{"A", "B"}, false, {"A", "B", "A"}, 1},
        {{"A", ""}, false, {"A", kTest, "A"}, 1},
        {{}, false, {kTest, kTest, kTest}, 0},
        {{"A", "B"}, true, {kTest, kTest, kTest}, 0},
        {{std::nullopt, "B"}, false, {kTest, "B", kTest}, 1},  // a missing entry is treated as empty
    };
    for (const Case& c : cases) {
        // The fake is shared by all rows, so earlier views would otherwise appear in units().
        ads->banners.clear();
        AdsManager& m = manager(c.ids, c.testAds);
        m.showBannerTop();
        m.showRectangleBannerBottomLeft();
        m.showSmartBannerBottom();
        EXPECT_EQ(units(), c.units);
        EXPECT_EQ(m.bannerInc, c.bannerIncAfter);
        // Frees the singleton for the next row; a second manager beside a living one destroys
        // itself.
        w.destroyImmediate(m.object());
    }
}

TEST_F(AdsBanner, EachHideCoversTheSlotsAtItsPosition)
{
    AdsManager& m = manager();
    m.showRectangleBannerBottomLeft();
    m.showBannerBottom();
    // Both views must load first, as the showing flags are set by the loaded event.
    for (auto& b : ads->banners) b->loaded();
    frame();

    m.hideBottomBanner();
    EXPECT_TRUE(m.banner(Slot::RectangleBottomLeft).showing) << "bottom-left is not the bottom";
    EXPECT_FALSE(m.banner(Slot::Bottom).showing);
    m.hideBottomLeftBanner();
    EXPECT_FALSE(m.banner(Slot::RectangleBottomLeft).showing);
    // The view itself was hidden, not just the slot's flag cleared; index 0 is the rectangle,
    // created first.
    EXPECT_TRUE(ads->banners[0]->hidden);

    m.showBannerBottom();
    m.showRectangleBannerBottomLeft();
    m.hideAllBanners();
    // Covers every slot, including those never shown here.
    for (int s = 0; s < AdsManager::kBannerSlots; ++s) EXPECT_FALSE(m.banner(static_cast<Slot>(s)).showing);
}

// The failed view is not retried: the next show destroys it and creates another. The first
// creation already moved the rotation on, so the replacement uses B.
TEST_F(AdsBanner, AFailedLoadClearsTheFlagsSoTheNextShowCreatesAnotherView)
{
    AdsManager& m = manager();
    m.showSmartBannerBottom();
    ads->banners[0]->failed();
    frame();
    EXPECT_FALSE(m.banner(Slot::SmartBottom).loaded);
    m.showSmartBannerBottom();
    ASSERT_EQ(ads->banners.size(), 2u);
    EXPECT_TRUE(ads->banners[0]->destroyed);
    EXPECT_EQ(ads->banners[1]->unit, "B");
    EXPECT_EQ(ads->banners[1]->size, AdSize::smart());
}

// Calls shows by their bound names, as data would, and checks which slot, size and position each
// one reaches. The strings must match the bound spelling exactly, "Adpative" included.
TEST_F(AdsBanner, TheBindingTableNamesEveryShowAndFlag)
{
    AdsManager& m = manager();
    const ComponentType& type = m.type();
    struct Case {
        const char* op;
        Slot slot;
        AdSize size;
        AdPosition position;
    };
    const Case cases[] = {
        {"showRectangleBannerBottomLeft", Slot::RectangleBottomLeft, AdSize::mediumRectangle(), AdPosition::BottomLeft},
        {"showAdpativeBannerTop", Slot::FullAdaptiveTop, AdSize::adaptive(AdSize::kFullWidth), AdPosition::Top},
        {"showAdpativeBannerBottomRightCustomWidth", Slot::CustomWidthAdaptiveBottomRight, AdSize::adaptive(500),
         AdPosition::BottomRight},
        {"showBannerCenter", Slot::Center, AdSize::standard(), AdPosition::Center},
    };
    for (const Case& c : cases) {
        const OpBinding* op = type.findOp(c.op, ArgKind::None);
        ASSERT_NE(op, nullptr) << c.op;
        op->call(m, {});
        // Each show fills a slot not used before, so the newest view belongs to this row.
        const auto& b = *ads->banners.back();
        EXPECT_EQ(b.size, c.size) << c.op;
        EXPECT_EQ(b.position, c.position) << c.op;
        EXPECT_EQ(m.banner(c.slot).view, ads->banners.back()) << c.op;
    }
    EXPECT_EQ(type.findOp("showAdpativeBannerCenterCustomWidth"), nullptr) << "that slot has no show";
    // The last row was the centre banner, so this event must turn up in the centre slot's bound
    // flag.
    ads->banners.back()->loaded();
    frame();
    const FieldBinding* f = type.findField("bannerViewCenterShowing");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::get<bool>(f->get(&m)), true);
    // Lookup accepts the slot name with or without the "bannerView" prefix and gives no value for
    // an unknown one.
    EXPECT_EQ(AdsManager::findBannerSlot("SmartBottom"), Slot::SmartBottom);
    EXPECT_EQ(AdsManager::findBannerSlot("bannerViewSmartBottom"), Slot::SmartBottom);
    EXPECT_EQ(AdsManager::findBannerSlot("Sideways"), std::nullopt);
}

}  // namespace
