#pragma once
// A picture on a canvas: a texture tinted by a colour, or the colour alone,
// drawn up to a fill amount (progress bars, gauges).
#include "platform/services/Assets.h"

namespace bw {

class Image : public Component {
public:
    TextureRef texture;  // null: a flat colour
    Color color;

    // 0 (nothing drawn) to 1 (all of it); values outside are clamped.
    double fillAmount() const;
    void setFillAmount(double amount);

    static void bind(Binder<Image>& b);

private:
    double fillAmount_ = 1;
};

}  // namespace bw
