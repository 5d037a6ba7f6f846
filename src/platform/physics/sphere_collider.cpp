#include "platform/physics/sphere_collider.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(SphereCollider) {
    d.Field("isTrigger", &SphereCollider::isTrigger);
    d.Field("center", &SphereCollider::center);
    d.Field("surface", &SphereCollider::surface);
    d.Field("radius", &SphereCollider::radius);
}

phys::ShapeDesc SphereCollider::BuildShape(Vector3 s) const {
    // A sphere stays a sphere: the largest scale axis wins.
    float k = Mathf::Max(Mathf::Abs(s.x), Mathf::Max(Mathf::Abs(s.y), Mathf::Abs(s.z)));
    return phys::ShapeDesc::Sphere(radius * k);
}

}  // namespace kora
