// Registers the interface component classes once.
#include "platform/ui/UiTypes.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace bw {

void registerUiTypes()
{
    // Once only: registering again would rebuild the binding tables, and
    // wired calls hold pointers into them.
    static const bool registered = [] {
        auto& r = TypeRegistry::get();
        r.add<Canvas>("Canvas");
        r.add<CanvasScaler>("CanvasScaler");
        r.add<RectTransform>("RectTransform");
        r.add<Text>("Text");
        r.add<Button>("Button");
        r.add<Slider>("Slider");
        r.add<Image>("Image");
        return true;
    }();
    (void)registered;
}

}  // namespace bw
