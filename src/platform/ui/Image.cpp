// Setting an image's colour and fill amount, kept within their ranges.
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

double unit(double v)
{
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

}  // namespace

double Image::fillAmount() const
{
    return unit(fillAmount_);  // a scene file may have written any number
}

void Image::setFillAmount(double amount)
{
    fillAmount_ = unit(amount);
}

void Image::bind(Binder<Image>& b)
{
    b.field("texture", &Image::texture).field("color", &Image::color).field("fillAmount", &Image::fillAmount_);
}

}  // namespace bw
