// The renderer's fields and whether an opening part is shown open.
#include "platform/services/MeshRenderer.h"

#include "platform/services/Animator.h"

namespace bw {

bool MeshRenderer::open() const
{
    if (openWhen.empty()) return false;
    const GameObject& self = gameObject();
    const Animator* animator = self.getComponent<Animator>();
    // The parent is asked only when the object has no Animator at all. An Animator on the object
    // itself hides the parent's, even if it lacks the parameter.
    if (animator == nullptr)
        if (const GameObject* parent = self.parent().tryGet()) animator = parent->getComponent<Animator>();
    // The name is checked first, so a parameter the Animator does not have reads as closed and is
    // never looked up as a bool or trigger.
    return animator != nullptr && animator->hasParameter(openWhen) &&
           (animator->getBool(openWhen) || animator->isTriggerSet(openWhen));
}

MaterialRef MeshRenderer::ownMaterial()
{
    if (!ownsMaterial_) {
        // The copy replaces only this renderer's handle, so others keep the shared material.
        // "Wood" becomes "Wood (Instance)"; with no material set, the object's name is used
        // instead.
        material = material ? std::make_shared<Material>(*material, material->name() + " (Instance)")
                            : std::make_shared<Material>(gameObject().name() + " (Instance)");
        ownsMaterial_ = true;
    }
    return material;
}

void MeshRenderer::bind(Binder<MeshRenderer>& b)
{
    b.field("material", &MeshRenderer::material)
        .field("shape", &MeshRenderer::shape)
        .field("size", &MeshRenderer::size)
        .field("center", &MeshRenderer::center)
        .field("color", &MeshRenderer::color)
        .field("model", &MeshRenderer::model)
        .field("node", &MeshRenderer::node)
        .field("clip", &MeshRenderer::clip)
        .field("openWhen", &MeshRenderer::openWhen)
        .field("openOffset", &MeshRenderer::openOffset);
}

}  // namespace bw
