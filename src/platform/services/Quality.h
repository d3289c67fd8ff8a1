#pragma once
// Graphics quality: four presets from "Very Low" to "High" and the frame
// sync setting. The renderer reads the current preset's values.
#include "platform/runtime/EngineSystem.h"

#include <array>
#include <string>

namespace bw {

struct QualityPreset {
    std::string name;
    bool shadows = true;
    double shadowDistance = 0;  // metres
    int antiAliasing = 0;       // samples: 0, 2, 4 or 8
    int textureLimit = 0;       // mipmap levels dropped: 0 is full resolution
    double lodBias = 1;         // above 1 keeps detailed meshes further away
    int pixelLightCount = 0;
    int vSyncCount = 0;         // frames waited per vertical blank; 0 is off
};

class Quality : public EngineSystem {
public:
    static constexpr int VeryLow = 0;
    static constexpr int Low = 1;
    static constexpr int Medium = 2;
    static constexpr int High = 3;
    static constexpr int levelCount = 4;

    Quality();

    static const std::array<QualityPreset, levelCount>& presets();
    static const QualityPreset& presetAt(int level);  // level clamped into range

    int qualityLevel() const { return level_; }
    const QualityPreset& preset() const { return presetAt(level_); }
    // Switches to a preset and takes its frame sync. A level out of range is
    // clamped to the nearest one, with one error line naming it. Expensive
    // changes (anti-aliasing, which rebuilds render targets) are applied only
    // when asked, and counted.
    void setQualityLevel(int level, bool applyExpensiveChanges = true);
    int expensiveChangeCount() const { return expensiveChanges_; }

    int vSyncCount() const { return vSyncCount_; }
    void setVSyncCount(int count);  // 0 to 4

private:
    int level_ = High;
    int vSyncCount_;
    int expensiveChanges_ = 0;
};

}  // namespace bw
