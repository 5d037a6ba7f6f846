/*
 * Update turns the synced player state into a look point, a left-hand goal and three hand weights;
 * OnAnimatorIK then passes them to the animator, the head on layer 0 and the hands on the other
 * layers. The values live in fields because each Update eases on from the previous ones. Without a
 * gx_PlayerSync on the root object Update does nothing, and the hand weights stay at 0.
 */
#include "weapons/player_ik.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/animator.h"
#include "platform/media/humanoid.h"
#include "weapons/network_gun.h"
#include "weapons/player_sync.h"

namespace kora {

KORA_COMPONENT(gx_PlayerIK) {
    d.Field("Weight", &gx_PlayerIK::Weight);
    d.Field("Body", &gx_PlayerIK::Body);
    d.Field("Head", &gx_PlayerIK::Head);
    d.Field("Eyes", &gx_PlayerIK::Eyes);
    d.Field("Clamp", &gx_PlayerIK::Clamp);
    d.Field("HandOffset", &gx_PlayerIK::HandOffset);
    d.Field("AimSightPosition", &gx_PlayerIK::AimSightPosition);
    d.Field("useFootPlacement", &gx_PlayerIK::useFootPlacement);
    d.Field("Target", &gx_PlayerIK::Target);
}

void gx_PlayerIK::Awake() {
    sync_ = transform().root().gameObject().GetComponent<gx_PlayerSync>();
    animator_ = GetComponent<Animator>();
    if (!Target)
        if (gx_PlayerSync* s = sync_.get()) Target = s->HeatTarget;
    // Starts ten units ahead, so the head looks forward until Update has eased the point toward
    // the target.
    lookPoint = transform().position() + transform().forward() * 10;
}

void gx_PlayerIK::Update() {
    gx_PlayerSync* sync = sync_.get();
    if (sync == nullptr) return;
    const float dt = Time::deltaTime();
    const gx_NetworkGun* gun = sync->CurrenGun.get();
    const Transform* grip = gun != nullptr ? gun->LeftHandPosition.get() : nullptr;
    hasLeftHandGoal = grip != nullptr;
    if (grip != nullptr) {
        leftHandPosition = grip->position();
        leftHandRotation = grip->rotation();
    }
    if (const Transform* t = Target.get()) lookPoint = Vector3::Slerp(lookPoint, t->position(), dt * 8);
    const PlayerFPState fp = sync->FPState;
    const bool hands = hasLeftHandGoal && !sync->isWeaponBlocked;
    // Running and reloading let the left hand go from the grip, so that the body's animation can
    // move it.
    const bool point = fp != PlayerFPState::Running && fp != PlayerFPState::Reloading;
    const bool aiming = fp == PlayerFPState::Aiming || fp == PlayerFPState::FireAiming;
    // At 60 frames a second dt * 5 is about 0.083, so a weight rising from 0 goes to 0.083, then
    // 0.16. With no grip or a blocked weapon it drops to 0 at once.
    leftHandWeight = hands ? Mathf::Lerp(leftHandWeight, point ? 1.0f : 0.0f, dt * 5) : 0;
    // Unlike the left hand, the right keeps its aim while reloading; only running eases it off.
    rightHandRotationWeight =
        hands ? Mathf::Lerp(rightHandRotationWeight, fp == PlayerFPState::Running ? 0.0f : 1.0f, dt * 5) : 0;
    rightHandPositionWeight = hands ? Mathf::Lerp(rightHandPositionWeight, aiming ? 0.5f : 0.0f, dt * 7) : 0;
}

void gx_PlayerIK::OnAnimatorIK(int layerIndex) {
    Animator* a = animator_.get();
    if (a == nullptr) return;
    if (layerIndex == 0) {
        a->SetLookAtWeight(Weight, Body, Head, Eyes, Clamp);
        a->SetLookAtPosition(lookPoint);
        return;
    }
    a->SetIKPositionWeight(AvatarIKGoal::LeftHand, leftHandWeight);
    a->SetIKRotationWeight(AvatarIKGoal::LeftHand, leftHandWeight);
    // Without a grip the stored pose is that of an earlier weapon, so it is not passed on.
    if (hasLeftHandGoal) {
        a->SetIKPosition(AvatarIKGoal::LeftHand, leftHandPosition);
        a->SetIKRotation(AvatarIKGoal::LeftHand, leftHandRotation);
    }
    a->SetIKRotationWeight(AvatarIKGoal::RightHand, rightHandRotationWeight);
    const Vector3 aim = lookPoint - transform().position();
    // A look point practically at the body's own position gives no direction to turn the hand to.
    if (aim.sqrMagnitude() > 1e-6f)
        a->SetIKRotation(AvatarIKGoal::RightHand,
                         Quaternion::LookRotation(aim) * Quaternion::Euler(HandOffset));
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, rightHandPositionWeight);
    a->SetIKPosition(AvatarIKGoal::RightHand, transform().TransformPoint(AimSightPosition));
}

}  // namespace kora
