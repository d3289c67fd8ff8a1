// The quality presets' values and switching between them.
#include "platform/services/Quality.h"

#include "platform/services/ServiceLookup.h"

#include <algorithm>

namespace bw {

// Rows are indexed by level, so their order must follow VeryLow to High, and the values in a row
// follow the member order of QualityPreset. The table is static because presetAt hands out
// references into it.
const std::array<QualityPreset, Quality::levelCount>& Quality::presets()
{
    static const std::array<QualityPreset, levelCount> table{{
        {"Very Low", false, 0, 0, 2, 0.3, 0, 0},
        {"Low", false, 20, 0, 1, 0.4, 0, 0},
        {"Medium", true, 40, 2, 0, 0.7, 1, 1},
        {"High", true, 70, 4, 0, 1.0, 2, 1},
    }};
    return table;
}

const QualityPreset& Quality::presetAt(int level)
{
    return presets()[static_cast<std::size_t>(std::clamp(level, 0, levelCount - 1))];
}

// Must name the same level as the initial value of level_, or the sync count would start out of
// step with the preset.
Quality::Quality() : vSyncCount_(presetAt(High).vSyncCount) {}

void Quality::setQualityLevel(int level, bool applyExpensiveChanges)
{
    if (level < 0 || level >= levelCount) {
        const int clamped = std::clamp(level, 0, levelCount - 1);
        log().errorf("Quality: level {} is out of range 0 to {}; using {} (\"{}\")", level, levelCount - 1, clamped,
                     presetAt(clamped).name);
        level = clamped;
    }
    level_ = level;
    // Reads the preset through level_, so it has to follow the assignment above. It also replaces
    // any count given to setVSyncCount earlier.
    vSyncCount_ = preset().vSyncCount;
    if (applyExpensiveChanges) ++expensiveChanges_;
}

void Quality::setVSyncCount(int count)
{
    // Unlike a level, a bad count is refused rather than clamped, and the old one stays.
    if (count < 0 || count > 4) {
        log().errorf("Quality: vSync count {} is not valid; it must be 0 to 4", count);
        return;
    }
    vSyncCount_ = count;
}

Quality& Script::quality() const
{
    return requireService<Quality>(world(), "Quality");
}

}  // namespace bw
