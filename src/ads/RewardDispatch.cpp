// The reward dispatch: each group's pending rewards applied once after a rewarded ad.
#include "ads/RewardDispatch.h"

#include <array>

namespace bw {

namespace {
constexpr std::size_t kGroups = 3;
std::array<std::vector<PendingReward>, kGroups>& groups()
{
    static std::array<std::vector<PendingReward>, kGroups> g;
    return g;
}
}  // namespace

void RewardDispatch::setGroup(RewardGroup group, std::vector<PendingReward> entries)
{
    groups()[static_cast<std::size_t>(group)] = std::move(entries);
}

void RewardDispatch::clearAll()
{
    for (auto& g : groups()) g.clear();
}

std::vector<std::string> RewardDispatch::names()
{
    std::vector<std::string> out;
    for (const auto& g : groups())
        for (const auto& e : g) out.push_back(e.name);
    return out;
}

void RewardDispatch::run()
{
    // Copied: an entry's step may register entries.
    const auto all = groups();
    try {
        for (const auto& group : all) {
            for (const PendingReward& e : group) {
                if (!e.requested || !e.requested()) continue;
                if (e.screenLive && !e.screenLive()) {
                    if (e.clear) e.clear();
                    continue;
                }
                if (e.apply) e.apply();
                if (e.clear) e.clear();
            }
        }
    } catch (...) {
        // A screen or scene object is gone: the walk ends, earlier steps stay.
    }
}

}  // namespace bw
