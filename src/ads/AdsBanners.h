#pragma once
// The banner slot table the ads manager's banner code and binding share.
#include "ads/AdsManager.h"

#include <array>

namespace bw {

struct BannerSlotSpec {
    const char* field;   // "bannerViewTopLeft"
    sdk::AdSize size;
    sdk::AdPosition position;
    const char* showOp;  // null: the slot has no show operation
};

struct BannerHideSpec {
    const char* op;
    sdk::AdPosition position;
};

extern const std::array<BannerSlotSpec, AdsManager::kBannerSlots> kBannerSlotTable;
extern const std::array<BannerHideSpec, 7> kBannerHideTable;

}  // namespace bw
