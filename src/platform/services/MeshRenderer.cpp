#include "platform/services/MeshRenderer.h"

namespace bw {

void MeshRenderer::bind(Binder<MeshRenderer>& b)
{
    b.field("material", &MeshRenderer::material)
        .field("shape", &MeshRenderer::shape)
        .field("size", &MeshRenderer::size)
        .field("color", &MeshRenderer::color);
}

}  // namespace bw
