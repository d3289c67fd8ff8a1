#pragma once
// A drawn shape: a simple mesh ("box", "cylinder", "capsule", "plane",
// "sphere") of a size, centred on a point of its object, drawn with a shared
// material tinted by a colour. A part that opens (a door leaf) names the
// Animator parameter that opens it: while that bool or trigger is set on
// the Animator of its object or its parent, it is drawn moved by openOffset.
// ownMaterial() gives the renderer a copy of its own, for changes that
// only it shows.
#include "platform/services/Assets.h"

#include <string>

namespace bw {

class MeshRenderer : public Component {
public:
    MaterialRef material;  // shared: a change to it shows on every renderer using it
    std::string shape = "box";
    Vec3 size = Vec3::one();  // metres, before the object's scale
    Vec3 center;              // metres, in the object's frame
    Color color;
    // A model (a .glb path under the content folder, e.g. "models/tree.glb")
    // drawn instead of the shape: the whole model, or only the subtree of
    // the node named `node`, that node's origin at the object's origin plus
    // `center` (its rest pose dropped, its animation kept). The model's
    // materials named "Paint", "Flag", "Pattern" and "Plate" take their look
    // from `material` (its colour and main texture, and its decoration slots).
    std::string model;
    std::string node;
    // The model's animation played while no animator parameter names one and
    // the object is not walking ("Sit", "Idle"); a clip that does not loop holds its end.
    std::string clip;
    std::string openWhen;     // an Animator parameter; empty: never moves
    Vec3 openOffset;          // metres, in the object's frame

    // Whether the part is open now (see above).
    bool open() const;

    // The renderer's own material: on first use a copy of the shared one
    // (named "<name> (Instance)", white and untextured when none was set),
    // which then replaces it in `material`.
    MaterialRef ownMaterial();

    static void bind(Binder<MeshRenderer>& b);

private:
    bool ownsMaterial_ = false;
};

}  // namespace bw
