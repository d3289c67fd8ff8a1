#pragma once
// Every advertising call of the game's screens goes through withAds: the
// call is made on the live advertising manager, or skipped while there is
// none, so every screen works without ads.
//
//   withAds([](AdsManager& a) { a.showInterstitial(); });
#include "ads/AdsManager.h"

#include <utility>

namespace bw {

template <typename F>
void withAds(F&& call)
{
    if (AdsManager* ads = AdsManager::instance) std::forward<F>(call)(*ads);
}

}  // namespace bw
