/*
 * Registers the capsule's fields and builds its shape, scaling length and thickness separately.
 */
#include "platform/physics/capsule_collider.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(CapsuleCollider) {
    d.Field("isTrigger", &CapsuleCollider::isTrigger);
    d.Field("center", &CapsuleCollider::center);
    d.Field("surface", &CapsuleCollider::surface);
    d.Field("radius", &CapsuleCollider::radius);
    d.Field("height", &CapsuleCollider::height);
    d.Field("direction", &CapsuleCollider::direction);
}

phys::ShapeDesc CapsuleCollider::BuildShape(Vector3 s) const {
    // A direction outside 0 to 2 falls back to Y.
    int axis = direction >= 0 && direction <= 2 ? direction : 1;
    float along = Mathf::Abs(s[axis]);
    float across = 0;
    for (int i = 0; i < 3; ++i) {
        if (i != axis) across = Mathf::Max(across, Mathf::Abs(s[i]));
    }
    // Across takes the larger of the other two scales: radius 0.5 and height 2 along Y at scale
    // (2, 3, 1) give radius 1 and height 6.
    return phys::ShapeDesc::Capsule(radius * across, height * along, axis);
}

}  // namespace kora
