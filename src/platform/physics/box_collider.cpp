/*
 * Registers the box's fields and builds its physics shape from size and world scale.
 */
#include "platform/physics/box_collider.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(BoxCollider) {
    d.Field("isTrigger", &BoxCollider::isTrigger);
    d.Field("center", &BoxCollider::center);
    d.Field("surface", &BoxCollider::surface);
    d.Field("size", &BoxCollider::size);
}

phys::ShapeDesc BoxCollider::BuildShape(Vector3 lossyScale) const {
    // Passes half extents: size 2 at scale 3 gives 3.
    return phys::ShapeDesc::Box(Vector3::Scale(size, lossyScale) * 0.5f);
}

}  // namespace kora
