/*
 * Registers MeshRenderer with the shared renderer fields alone, adding none of its own.
 */
#include "platform/media/mesh_renderer.h"

#include "platform/media/renderer_fields.h"

namespace kora {

KORA_COMPONENT(MeshRenderer) {
    DescribeRendererFields(d);
}

}  // namespace kora
