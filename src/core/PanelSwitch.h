#pragma once
// A button's own scene wiring for showing and hiding objects: Switch hides
// every object of `hide`, then shows every object of `show`.
#include "platform/runtime/Script.h"

namespace bw {

class PanelSwitch : public Script {
public:
    List<ObjRef> show;
    List<ObjRef> hide;

    void Switch();

    static void bind(Binder<PanelSwitch>& b);
};

}  // namespace bw
