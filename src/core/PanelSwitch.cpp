// The Switch operation: hide the listed objects, then show the others.
#include "core/PanelSwitch.h"

namespace bw {

void PanelSwitch::bind(Binder<PanelSwitch>& b)
{
    b.field("show", &PanelSwitch::show).field("hide", &PanelSwitch::hide);
    b.op("Switch", &PanelSwitch::Switch);
}

void PanelSwitch::Switch()
{
    for (const ObjRef& o : hide) o->setActive(false);
    for (const ObjRef& o : show) o->setActive(true);
}

}  // namespace bw
