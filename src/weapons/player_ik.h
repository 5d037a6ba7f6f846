#pragma once
// Inverse kinematics of a third-person body: the head looks toward the streamed head target, the left hand
// holds the current third-person weapon's grip and the right hand aims, each weight easing with the
// first-person action state; nothing on the hands while weapons are blocked. Foot placement is left off
// until bodies carry foot bones (the weights stay 0).
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/media/animator_ik_receiver.h"

namespace kora {

class Animator;
class gx_PlayerSync;

class gx_PlayerIK : public Component, public AnimatorIKReceiver {
  public:
    float Weight = 1, Body = 0.3f, Head = 1, Eyes = 0, Clamp = 0.5f;
    Vector3 HandOffset;        // degrees, added to the right hand's aim
    Vector3 AimSightPosition;  // the right hand's aimed position in the head's frame
    bool useFootPlacement = true;
    Ref<Transform> Target;  // the head target (the sync's HeatTarget when not set)

    // Current weights, for the animator and tests.
    float leftHandWeight = 0, rightHandRotationWeight = 0, rightHandPositionWeight = 0;
    Vector3 lookPoint;
    bool hasLeftHandGoal = false;
    Vector3 leftHandPosition;
    Quaternion leftHandRotation;

    void Awake() override;
    void Update() override;
    void OnAnimatorIK(int layerIndex) override;

  private:
    Ref<gx_PlayerSync> sync_;
    Ref<Animator> animator_;
};

}  // namespace kora
