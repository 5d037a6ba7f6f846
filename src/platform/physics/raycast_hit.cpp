/*
 * Answers what a ray hit or a collision touched, starting from the single collider reference that
 * each of them holds. The accessors test that reference first and return null when it is empty, so
 * callers must check each result. Object, transform, root and rigid body are looked up at the
 * call, not stored at the hit.
 */
#include "platform/physics/raycast_hit.h"

#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"

namespace kora {
namespace {

GameObject* ObjectOf(const Ref<Collider>& c) {
    return c ? &c->gameObject() : nullptr;
}

}  // namespace

GameObject* RaycastHit::gameObject() const {
    return ObjectOf(collider_);
}
Transform* RaycastHit::transform() const {
    return collider_ ? &collider_->transform() : nullptr;
}
Rigidbody* RaycastHit::rigidbody() const {
    return collider_ ? collider_->attachedRigidbody() : nullptr;
}
Transform* RaycastHit::root() const {
    return collider_ ? &collider_->transform().root() : nullptr;
}

GameObject* Collision::gameObject() const {
    return ObjectOf(collider_);
}
Transform* Collision::transform() const {
    return collider_ ? &collider_->transform() : nullptr;
}
Rigidbody* Collision::rigidbody() const {
    return collider_ ? collider_->attachedRigidbody() : nullptr;
}

}  // namespace kora
