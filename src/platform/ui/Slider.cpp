// Keeping a slider's value within its range, and whole when it asks for whole
// numbers.
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace bw {

double Slider::clampToRange(double v) const
{
    const double hi = std::max(minValue, maxValue);
    double out = std::isnan(v) ? minValue : std::clamp(v, minValue, hi);
    if (wholeNumbers) {
        out = std::round(out);
        if (out < minValue) out = std::ceil(minValue);
        if (out > hi) out = std::floor(hi);
        if (out < minValue) out = minValue;  // no whole number in the range
    }
    return out;
}

double Slider::value() const
{
    return clampToRange(value_);  // the range may have changed since the value was set
}

void Slider::setValue(double value)
{
    if (std::isnan(value)) return;
    value_ = clampToRange(value);
}

void Slider::bind(Binder<Slider>& b)
{
    b.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("interactable", &Slider::interactable)
        .field("value", &Slider::value_);
}

}  // namespace bw
