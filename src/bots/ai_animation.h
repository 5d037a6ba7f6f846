#pragma once
// A bot's body: drives the animator from the bot's velocity and turning, plays hit reactions and turns the
// body parts into a ragdoll at death.
#include <vector>

#include "core/managed_behaviour.h"
#include "platform/media/animator.h"
#include "platform/physics/rigidbody.h"

namespace kora {

class gx_AIHitBox;
class gx_AIShooterAgent;

class gx_AIAnimation : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_AIAnimation)

    float Weight = 0.8f;
    float Body = 0.9f;
    float Head = 1.0f;
    std::vector<Ref<Rigidbody>> mRigidBody;
    std::vector<Ref<gx_AIHitBox>> HitBoxes;
    Ref<Animator> m_animator;
    Vector3 localVelocity;
    float vertical = 0;
    float horizontal = 0;
    float turnSpeed = 0;
    bool parent = false;
    Vector3 velocity;
    float lastYRotation = 0;
    float TurnLerp = 0;
    float movementSpeed = 0;
    Ref<gx_AIShooterAgent> AI;
    Vector3 headTarget;
    bool ragdolled = false;

    void Ragdolled(Vector3 from);
    void OnGetHit();

    void Awake() override;
    void OnUpdate() override;
};

}  // namespace kora
