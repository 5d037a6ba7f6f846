/*
 * Ties a collider's enable, disable and destroy hooks to the physics system, and derives from its
 * object the body kind, centre and rotation that the system reads when it builds or syncs the
 * body.
 */
#include "platform/physics/collider.h"

#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"

namespace kora {

Rigidbody* Collider::attachedRigidbody() const {
    return GetComponent<Rigidbody>();
}

Vector3 Collider::worldCenter() const {
    return transform().TransformPoint(center);
}

phys::BodyKind Collider::BodyKindFor() const {
    Rigidbody* rb = attachedRigidbody();
    if (rb == nullptr) return phys::BodyKind::Static;
    return rb->isKinematic ? phys::BodyKind::Kinematic : phys::BodyKind::Dynamic;
}

Quaternion Collider::BodyRotation() const {
    return transform().rotation();
}

void Collider::OnEnable() {
    runtime().Service<phys::PhysicsSystem>().Attach(*this);
}

void Collider::OnDisable() {
    // False keeps the body in the world, disabled, so a later OnEnable can switch it back on.
    if (auto* system = runtime().FindService<phys::PhysicsSystem>()) system->Detach(*this, false);
}

void Collider::OnDestroy() {
    if (auto* system = runtime().FindService<phys::PhysicsSystem>()) system->Detach(*this, true);
}

}  // namespace kora
