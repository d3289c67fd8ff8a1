// Banner placement: 26 slots over one table, their show and hide
// operations, unit rotation and the load events' bookkeeping.
#include "ads/AdsBanners.h"

#include "platform/sdk/MainThread.h"

namespace bw {

using sdk::AdPosition;
using sdk::AdSize;

namespace {
constexpr AdSize kStandard = AdSize::standard();
constexpr AdSize kRectangle = AdSize::mediumRectangle();
constexpr AdSize kSmart = AdSize::smart();
// The full-width slots pass the SDK's own constant where the custom-width slots pass a fixed 500,
// so the two adaptive families differ only in the width asked for.
constexpr AdSize kFullAdaptive = AdSize::adaptive(AdSize::kFullWidth);
constexpr AdSize kAdaptive500 = AdSize::adaptive(500);
}  // namespace

// In the order of AdsManager::BannerSlot. A hide operation covers the slots
// at its position.
const std::array<BannerSlotSpec, AdsManager::kBannerSlots> kBannerSlotTable{{
    {"bannerViewTop", kStandard, AdPosition::Top, "showBannerTop"},
    {"bannerViewBottom", kStandard, AdPosition::Bottom, "showBannerBottom"},
    {"bannerViewTopLeft", kStandard, AdPosition::TopLeft, "showBannerTopLeft"},
    {"bannerViewTopRight", kStandard, AdPosition::TopRight, "showBannerTopRight"},
    {"bannerViewBottomLeft", kStandard, AdPosition::BottomLeft, "showBannerBottomLeft"},
    {"bannerViewBottomRight", kStandard, AdPosition::BottomRight, "showBannerBottomRight"},
    {"bannerViewCenter", kStandard, AdPosition::Center, "showBannerCenter"},
    {"bannerViewRectangleTop", kRectangle, AdPosition::Top, "showRectangleBannerTop"},
    {"bannerViewRectangleBottom", kRectangle, AdPosition::Bottom, "showRectangleBannerBottom"},
    {"bannerViewRectangleTopLeft", kRectangle, AdPosition::TopLeft, "showRectangleBannerTopLeft"},
    {"bannerViewRectangleTopRight", kRectangle, AdPosition::TopRight, "showRectangleBannerTopRight"},
    {"bannerViewRectangleBottomLeft", kRectangle, AdPosition::BottomLeft, "showRectangleBannerBottomLeft"},
    {"bannerViewRectangleBottomRight", kRectangle, AdPosition::BottomRight, "showRectangleBannerBottomRight"},
    {"bannerViewRectangleCenter", kRectangle, AdPosition::Center, "showRectangleBannerCenter"},
    {"bannerViewFullAdaptiveTop", kFullAdaptive, AdPosition::Top, "showAdpativeBannerTop"},
    {"bannerViewFullAdaptiveBottom", kFullAdaptive, AdPosition::Bottom, "showAdpativeBannerBottom"},
    {"bannerViewFullAdaptiveCentre", kFullAdaptive, AdPosition::Center, "showAdpativeBannerCenter"},
    {"bannerViewCustomWidthAdaptiveTop", kAdaptive500, AdPosition::Top, "showAdpativeBannerTopCustomWidth"},
    {"bannerViewCustomWidthAdaptiveTopLeft", kAdaptive500, AdPosition::TopLeft, "showAdpativeBannerTopLeftCustomWidth"},
    {"bannerViewCustomWidthAdaptiveTopRight", kAdaptive500, AdPosition::TopRight,
     "showAdpativeBannerTopRightCustomWidth"},
    {"bannerViewCustomWidthAdaptiveBottom", kAdaptive500, AdPosition::Bottom, "showAdpativeBannerBottomCustomWidth"},
    {"bannerViewCustomWidthAdaptiveBottomLeft", kAdaptive500, AdPosition::BottomLeft,
     "showAdpativeBannerBottomLeftCustomWidth"},
    {"bannerViewCustomWidthAdaptiveBottomRight", kAdaptive500, AdPosition::BottomRight,
     "showAdpativeBannerBottomRightCustomWidth"},
    {"bannerViewCustomWidthAdaptiveCentre", kAdaptive500, AdPosition::Center, nullptr},  // tracked and hidden only
    {"bannerViewSmartTop", kSmart, AdPosition::Top, "showSmartBannerTop"},
    {"bannerViewSmartBottom", kSmart, AdPosition::Bottom, "showSmartBannerBottom"},
}};

// One operation for each of the seven positions, whatever the banner's size. hideTopBanner, for
// example, stands for five rows of the slot table: standard, rectangle, full adaptive, custom
// width and smart, all at Top.
const std::array<BannerHideSpec, 7> kBannerHideTable{{
    {"hideTopBanner", AdPosition::Top},
    {"hideBottomBanner", AdPosition::Bottom},
    {"hideTopLeftBanner", AdPosition::TopLeft},
    {"hideTopRightBanner", AdPosition::TopRight},
    {"hideBottomLeftBanner", AdPosition::BottomLeft},
    {"hideBottomRightBanner", AdPosition::BottomRight},
    {"hideCenterBanner", AdPosition::Center},
}};

std::string_view AdsManager::bannerSlotName(BannerSlot slot)
{
    // at() throws std::out_of_range for a value outside the table, where plain indexing would read
    // past its end.
    return kBannerSlotTable.at(static_cast<std::size_t>(slot)).field;
}

// Accepts the full field name or the name without its prefix: "bannerViewTopLeft" and "TopLeft"
// both find the same slot. The match is exact and case-sensitive, and an unknown name gives
// nullopt.
std::optional<AdsManager::BannerSlot> AdsManager::findBannerSlot(std::string_view name)
{
    constexpr std::string_view prefix = "bannerView";
    for (std::size_t i = 0; i < kBannerSlotTable.size(); ++i) {
        std::string_view field = kBannerSlotTable[i].field;
        // substr throws if a field is shorter than the ten characters of the prefix, so every row
        // of the table must keep a field that begins with "bannerView".
        if (field == name || field.substr(prefix.size()) == name) return static_cast<BannerSlot>(i);
    }
    return std::nullopt;
}

// Either reuses the slot's loaded view or starts a new load. A second call while the first load is
// still running takes the load path again: the pending view is destroyed and another unit is taken
// from the rotation.
void AdsManager::showBannerSlot(BannerSlot slot)
{
    if (gateClosed()) return;
    const BannerSlotSpec& spec = kBannerSlotTable[static_cast<std::size_t>(slot)];
    Banner& b = banners_[static_cast<std::size_t>(slot)];
    if (!b.loaded) {
        // Never created, still loading or failed: a new view; its loaded event sets the flags.
        b.view = showBanner(b.view, spec.size, spec.position);
    } else if (b.view) {
        // A loaded view that was hidden comes back without a new request.
        b.view->show();
        b.showing = true;
    }
}

std::shared_ptr<sdk::BannerView> AdsManager::showBanner(std::shared_ptr<sdk::BannerView> old, AdSize size,
                                                        AdPosition position)
{
    return createBanner(std::move(old), size, position, CreateAdRequest());
}

std::shared_ptr<sdk::BannerView> AdsManager::ShowBannerCollapsible(std::shared_ptr<sdk::BannerView> old, AdSize size,
                                                                   AdPosition position)
{
    sdk::AdRequest request = CreateAdRequest();
    // Only the exact Top and Bottom positions get the extra; TopLeft or Center, for instance, goes
    // out as an ordinary request.
    if (position == AdPosition::Top) request.extras["collapsible"] = "top";
    if (position == AdPosition::Bottom) request.extras["collapsible"] = "bottom";
    return createBanner(std::move(old), size, position, std::move(request));
}

// The closed gate is tested before anything changes: old is not destroyed, the rotation does not
// move and the result is null. Otherwise old is destroyed before its replacement is created, so
// the caller must store the returned view in its place.
std::shared_ptr<sdk::BannerView> AdsManager::createBanner(std::shared_ptr<sdk::BannerView> old, AdSize size,
                                                          AdPosition position, sdk::AdRequest request)
{
    if (gateClosed()) return nullptr;
    if (old) old->destroy();
    const std::string unit = nextBannerUnit();
    std::shared_ptr<sdk::BannerView> view = sdk().createBanner(unit, size, position);
    view->loadAd(request);
    ListenToAdEvents(view);
    return view;
}

// Takes the unit at bannerInc and moves on, wrapping at the end: with three ids the calls use
// entries 0, 1, 2, then 0 again. Test mode returns early and leaves the counter where it was.
std::string AdsManager::nextBannerUnit()
{
    if (ShowTestAds) return std::string(TestBannerUnitId);
    const int n = bannerIds.length();
    // A missing entry counts as an empty one: it gets the test unit.
    std::string unit(TestBannerUnitId);
    // An index outside the list, or an empty list, also falls back to the test unit. With three
    // ids and bannerInc at 7, this call gives the test unit and the wrap below sets the counter to
    // 0.
    if (bannerInc >= 0 && bannerInc < n) {
        const std::optional<std::string>& entry = bannerIds[bannerInc];
        if (entry && !entry->empty()) unit = *entry;
    }
    bannerInc += 1;
    if (bannerInc >= n) bannerInc = 0;
    return unit;
}

void AdsManager::ListenToAdEvents(const std::shared_ptr<sdk::BannerView>& view)
{
    // The handlers keep the view they were registered for, not owning it.
    std::weak_ptr<sdk::BannerView> weak = view;
    // The weak pointer is locked only when the handler runs, so a view released in the meantime
    // arrives as null. A failed load clears the same two flags that a successful one sets.
    view->setEvents(onMainThread<>(*this, [weak](AdsManager& m) { m.changeBannerBools(weak.lock(), true); }),
                    onMainThread<const sdk::AdError&>(
                        *this, [weak](AdsManager& m, const sdk::AdError&) { m.changeBannerBools(weak.lock(), false); }));
}

// Finds the slot by the identity of its view. An event from a view that has since been replaced
// matches no slot and so cannot change the flags of its successor.
void AdsManager::changeBannerBools(const std::shared_ptr<sdk::BannerView>& view, bool state)
{
    // Without this return, null would compare equal to the first slot that has no view and mark
    // that slot as loaded.
    if (!view) return;  // released since: no slot holds it
    for (Banner& b : banners_) {
        if (b.view == view) {
            b.loaded = state;
            b.showing = state;
            return;
        }
    }
}

// The position must match exactly, so Top leaves TopLeft alone. The loaded flag is kept, which
// lets showBannerSlot show the same view again later.
void AdsManager::hideBanners(AdPosition position)
{
    for (std::size_t i = 0; i < kBannerSlotTable.size(); ++i) {
        if (kBannerSlotTable[i].position != position) continue;
        Banner& b = banners_[i];
        if (b.view) b.view->hide();
        // Cleared so that ShowBannersForAppOpenAd does not bring back a banner that was hidden on
        // request.
        b.showing = false;
    }
}

// Calls the same seven operations that kBannerHideTable names; a position added there needs a call
// here too.
void AdsManager::hideAllBanners()
{
    hideTopBanner();
    hideBottomBanner();
    hideBottomLeftBanner();
    hideBottomRightBanner();
    hideCenterBanner();
    hideTopLeftBanner();
    hideTopRightBanner();
}

// Hides the view alone and leaves the showing flag of any slot that holds it unchanged.
void AdsManager::hideBanner(const std::shared_ptr<sdk::BannerView>& view)
{
    if (view) view->hide();
}

// ---- the app-open ad's banner walk ----

namespace {
using Slot = AdsManager::BannerSlot;
// Lists each of the 26 slots once, in an order of its own. The array size rejects extra entries
// but not missing ones: a gap would be filled with value 0, the table's first slot.
constexpr std::array<Slot, AdsManager::kBannerSlots> kAppOpenWalk{
    Slot::Top, Slot::TopLeft, Slot::TopRight, Slot::Center, Slot::Bottom, Slot::BottomLeft, Slot::BottomRight,
    Slot::RectangleTop, Slot::RectangleTopLeft, Slot::RectangleTopRight, Slot::RectangleCenter,
    Slot::RectangleBottom, Slot::RectangleBottomLeft, Slot::RectangleBottomRight,
    Slot::FullAdaptiveTop, Slot::FullAdaptiveBottom, Slot::FullAdaptiveCentre,
    Slot::CustomWidthAdaptiveTop, Slot::CustomWidthAdaptiveTopLeft, Slot::CustomWidthAdaptiveTopRight,
    Slot::CustomWidthAdaptiveCentre, Slot::CustomWidthAdaptiveBottom, Slot::CustomWidthAdaptiveBottomLeft,
    Slot::CustomWidthAdaptiveBottomRight, Slot::SmartBottom, Slot::SmartTop,
};
}  // namespace

// Leaves showing set on the banners it hides; that flag is how ShowBannersForAppOpenAd knows which
// ones to restore.
void AdsManager::HideBannersForAppOpenAd()
{
    if (gateClosed()) return;
    for (Slot s : kAppOpenWalk) {
        Banner& b = banners_[static_cast<std::size_t>(s)];
        if (b.view && b.showing) b.view->hide();
    }
}

void AdsManager::ShowBannersForAppOpenAd()
{
    if (gateClosed()) return;
    for (Slot s : kAppOpenWalk) {
        Banner& b = banners_[static_cast<std::size_t>(s)];
        // A banner hidden by its own operation while the ad was up has showing cleared and stays
        // hidden.
        if (b.view && b.showing) b.view->show();
    }
}

}  // namespace bw
