// Counting the loading percentage up with game time into its text.
#include "core/PercentageCounter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace bw {

void PercentageCounter::bind(Binder<PercentageCounter>& b)
{
    b.field("percentageText", &PercentageCounter::percentageText)
        .field("totalTime", &PercentageCounter::totalTime)
        .field("elapsedTime", &PercentageCounter::elapsedTime)
        .field("isCounting", &PercentageCounter::isCounting);
}

std::string PercentageCounter::formatPercent(float percent)
{
    return fmt::format("{}%", static_cast<long long>(std::round(percent)));
}

void PercentageCounter::onStart()
{
    if (!percentageText) {
        log().error("Percentage Text not assigned.");
        return;
    }
    isCounting = true;
}

void PercentageCounter::onUpdate()
{
    if (!isCounting) return;
    elapsedTime += static_cast<float>(time().deltaTime());
    // A length of 0 or less is over at once (elapsed / 0 would be no number).
    const float fraction = totalTime > 0 ? std::clamp(elapsedTime / totalTime, 0.0f, 1.0f) : 1.0f;
    const float p = fraction * 100;
    percentageText->setText(formatPercent(p));
    if (p >= 100) {
        isCounting = false;
        percentageText->setText("100%");
    }
}

}  // namespace bw
