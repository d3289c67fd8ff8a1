#pragma once
// A drawn shape: a simple mesh ("box", "cylinder", "plane", "sphere") of a
// size, drawn with a shared material tinted by a colour.
#include "platform/services/Assets.h"

#include <string>

namespace bw {

class MeshRenderer : public Component {
public:
    MaterialRef material;  // shared: a change to it shows on every renderer using it
    std::string shape = "box";
    Vec3 size = Vec3::one();  // metres, before the object's scale
    Color color;

    static void bind(Binder<MeshRenderer>& b);
};

}  // namespace bw
