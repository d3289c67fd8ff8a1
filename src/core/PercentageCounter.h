#pragma once
// A loading percentage that counts up over totalTime seconds of game time
// from when its object starts, and stops at "100%".
#include "platform/runtime/Script.h"
#include "platform/ui/Text.h"

#include <string>

namespace bw {

class PercentageCounter : public Script {
public:
    CompRef<Text> percentageText;
    float totalTime = 10;
    float elapsedTime = 0;
    bool isCounting = false;

    void onStart() override;
    void onUpdate() override;

    static void bind(Binder<PercentageCounter>& b);

    // A percentage with no decimals, halves rounded away from zero, and "%".
    static std::string formatPercent(float percent);
};

}  // namespace bw
