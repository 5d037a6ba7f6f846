#pragma once
// The body model of a player: its hit boxes (colliders tagged "BodyPart", each with a kinematic rigid body
// joined to its parent bone), the switch to a ragdoll at death and, on the local player's detached ragdoll,
// the countdown that brings the player back.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kora {

class Collider;
class Rigidbody;
class gx_PlayerAnimations;

class gx_BodyPartManager : public Component {
  public:
    static constexpr const char* HitBoxTag = "BodyPart";

    struct Part {
        std::string name;
        Ref<Collider> m_Collider;
        float m_Multipler = 1;
        bool m_HeatShot = false;
    };

    std::vector<Part> HitBoxs;
    std::vector<Ref<Rigidbody>> mRigidBody;
    bool ApplyVelocityToRagdoll = true;
    Ref<gx_PlayerAnimations> PlayerAnimation;
    Ref<Transform> RightHand;
    Ref<Transform> PelvisBone;
    Ref<GameObject> KillCameraCache;
    Vector3 Velocity;

    void Awake() override;

    void SetLocalRagdoll(Vector3 hitPos, Transform* netRoot, Vector3 velocity);
    void Ragdolled(Vector3 hitPos, bool autoDestroy);
    void SetKinematic(bool kinematic);
    // Teammates' hit boxes do not block the local player's capsule.
    void IgnorePlayerCollider();

  private:
    Sequence RespawnCountdown();
};

}  // namespace kora
