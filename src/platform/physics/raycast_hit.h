#pragma once
// One hit of a ray or sphere query.

#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Ref<Collider> collider_;

    Collider* collider() const { return collider_.get(); }
    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
    // The topmost transform above the hit collider.
    Transform* root() const;
};

}  // namespace kora
