#pragma once
// A handle the player drags along a range: the value always lies between
// minValue and maxValue.
#include "platform/runtime/Binding.h"

namespace bw {

class Slider : public Component {
public:
    double minValue = 0;
    double maxValue = 1;  // below minValue, the range is minValue alone
    bool wholeNumbers = false;
    bool interactable = true;

    // The value within the current range (rounded with wholeNumbers).
    double value() const;
    void setValue(double value);  // clamped into the range; a non-number is ignored

    static void bind(Binder<Slider>& b);

private:
    double clampToRange(double v) const;

    double value_ = 0;
};

}  // namespace bw
