#pragma once
// A ball-and-socket joint from this object's rigid body to `connectedBody` (a ragdoll bone to its parent
// bone): the twist axis may swing `swingLimit` degrees away from its rest direction and turn `twistLimit`
// degrees either way about itself. The joint is made at the first physics step where both bodies exist, from
// their poses then; the two bodies never collide with each other.

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/physics/physics_types.h"

namespace kora {

class Rigidbody;
namespace phys {
class PhysicsSystem;
}

class CharacterJoint : public Component {
  public:
    Ref<Rigidbody> connectedBody;
    Vector3 anchor;            // local to this object
    Vector3 axis{1, 0, 0};     // twist axis, local to this object
    float swingLimit = 45.0f;  // degrees
    float twistLimit = 30.0f;  // degrees

    // Whether the joint is in the world now.
    bool connected() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class phys::PhysicsSystem;
    phys::JointId joint_;
};

}  // namespace kora
