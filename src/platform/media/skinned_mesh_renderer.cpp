/*
 * Registers SkinnedMeshRenderer with the shared renderer fields first, then the two that it adds.
 */
#include "platform/media/skinned_mesh_renderer.h"

#include "platform/media/renderer_fields.h"

namespace kora {

KORA_COMPONENT(SkinnedMeshRenderer) {
    DescribeRendererFields(d);
    d.Field("rootBone", &SkinnedMeshRenderer::rootBone);
    d.Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen);
}

}  // namespace kora
