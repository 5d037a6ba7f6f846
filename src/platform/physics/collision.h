#pragma once
// What a collision-enter hook receives: the other collider and the contact points of the first touch.

#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point;
    Vector3 normal;  // out of the other collider's surface, towards this one
    float separation = 0;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

struct Collision {
    Ref<Collider> collider_;   // the other collider
    Vector3 relativeVelocity;  // of this body relative to the other at impact
    int contactCount = 0;
    ContactPoint contacts[4];

    Collider* collider() const { return collider_.get(); }
    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
    const ContactPoint& GetContact(int index) const { return contacts[index]; }
};

}  // namespace kora
