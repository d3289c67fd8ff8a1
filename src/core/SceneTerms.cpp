// The scene vocabulary's steps that are more than a line.
#include "core/SceneTerms.h"

#include "core/Ads.h"

namespace bw {

void show(const ObjList& list)
{
    for (const ObjRef& o : list) show(o);
}

void hide(const ObjList& list)
{
    for (const ObjRef& o : list) hide(o);
}

void show(const ObjList& list, std::initializer_list<int> indices)
{
    for (int i : indices) show(list[i]);
}

void hide(const ObjList& list, std::initializer_list<int> indices)
{
    for (int i : indices) hide(list[i]);
}

void showRange(const ObjList& list, int first, int last)
{
    // Both ends count, so first 2 and last 4 show entries 2, 3 and 4; a first above last shows
    // nothing.
    for (int i = first; i <= last; ++i) show(list[i]);
}

void hideRange(const ObjList& list, int first, int last)
{
    for (int i = first; i <= last; ++i) hide(list[i]);
}

namespace {

// The object reference is taken by value so that the routine still holds it after the wait, when
// the caller's arguments are gone.
Routine hideAfter(ObjRef o, double seconds)
{
    co_await wait(seconds);
    hide(o);
}

// The list is a copy for the same reason, which also means later changes to the caller's list do
// not alter what gets hidden.
Routine hideAfter(ObjList list, double seconds)
{
    co_await wait(seconds);
    hide(list);
}

}  // namespace

// Not routines themselves: the showing happens at the call, where a failure
// reaches the caller, and only the hiding waits.
Routine showFor(ObjRef o, double seconds)
{
    show(o);
    return hideAfter(o, seconds);
}

Routine showFor(ObjList list, double seconds)
{
    show(list);
    return hideAfter(std::move(list), seconds);
}

void walk(ObjRef who, std::string_view boolName)
{
    // Both lookups throw MissingReference when the component is absent. Without an Animator
    // nothing changes; without a PathFollower the bool has already been set by then.
    animatorOf(who).setBool(boolName, true);
    followerOf(who).setEnabled(true);
}

void walk(const CompRef<Animator>& walker, std::string_view boolName)
{
    walker->setBool(boolName, true);
    followerOf(walker.object()).setEnabled(true);
}

void walk(const List<CompRef<Animator>>& walkers, std::string_view boolName)
{
    for (const auto& walker : walkers) walk(walker, boolName);
}

void walkInChildren(ObjRef who, std::string_view boolName)
{
    Animator* a = who->getComponentInChildren<Animator>(true);
    if (a == nullptr) throw MissingReference("'" + who->path() + "' has no Animator");
    a->setBool(boolName, true);
    PathFollower* f = who->getComponentInChildren<PathFollower>(true);
    if (f == nullptr) throw MissingReference("'" + who->path() + "' has no PathFollower");
    f->setEnabled(true);
}

void walkFrom(const ObjList& people, long long first, std::initializer_list<const char*> bools, Walker walker)
{
    // The number of bools decides how many people walk: first 3 with two names walks people[3] and
    // people[4].
    long long i = first;
    for (const char* b : bools) walker(people[i++], b);
}

void showPanelBanners(bool topRightToo)
{
    withAds([&](AdsManager& a) {
        a.showBannerTopLeft();
        if (topRightToo) a.showBannerTopRight();
        a.showRectangleBannerBottomLeft();
    });
}

Routine bannersThenInterstitial(SceneChange change)
{
    showPanelBanners(change.topRightBanner);
    co_await wait(2);
    // Leaving out the interstitial does not shorten the change: the defaults take 2 + 3 = 5
    // seconds with or without it.
    if (change.interstitial) withAds([](AdsManager& a) { a.showInterstitial(); });
    co_await wait(change.thenWait);
}

}  // namespace bw
