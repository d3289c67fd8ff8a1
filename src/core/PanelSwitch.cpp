// The Switch operation: hide the listed objects, then show the others.
#include "core/PanelSwitch.h"

#include "core/SceneTerms.h"

namespace bw {

void PanelSwitch::bind(Binder<PanelSwitch>& b)
{
    b.field("show", &PanelSwitch::show).field("hide", &PanelSwitch::hide);
    b.op("Switch", &PanelSwitch::Switch);
}

void PanelSwitch::Switch()
{
    // The fields are named as the scenes spell them, so the vocabulary is named in full.
    bw::hide(hide);
    bw::show(show);
}

}  // namespace bw
