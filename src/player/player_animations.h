#pragma once
// Third-person animation driver of a player body: feeds the body animator from what the player sync received
// (state, grounded, velocity, first-person action state), plays the fire and hit reactions and holds the
// weapon type the body carries (-1 while weapons are blocked). With the catalogue's CalculateNetworkFootSteps
// a remote body plays its own footsteps by the surface under it, on a 3D source of its own.
#include "core/managed_behaviour.h"
#include "core/match_types.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class Animator;
class AudioSource;
class gx_FootStepsLibrary;

class gx_PlayerAnimations : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_PlayerAnimations)

    // First-person action states as the guns report them; FireAiming plays as Firing.
    static constexpr int kFiring = 1;
    static constexpr int kFireAiming = 9;

    bool m_Update = true;
    Ref<Animator> m_animator;  // the body's animator (the one on this object when not set)
    bool grounded = true;
    int state = 0;     // a PlayerState
    Vector3 velocity;  // body velocity (written by the sync; a remote ragdoll starts with it)
    Vector3 localVelocity;
    float movementSpeed = 0;
    float lastYRotation = 0;
    int FPState = 0;  // a PlayerFPState
    bool HitType = false;
    GunType cacheWeaponType = GunType::Machinegun;
    float vertical = 0, horizontal = 0;
    float turnSpeed = 0, TurnLerp = 0;
    Ref<gx_FootStepsLibrary> FootStepLibrary;  // the root's when not set
    Ref<AudioSource> StepSource;               // made at creation with CalculateNetworkFootSteps
    float m_StepCycle = 0, m_NextStep = 0;
    // Cycle units between steps: about a step every 0.5 s at a full walk, 0.35 s at a full run.
    float m_StepInterval = 2.3f, m_RunStepInterval = 3.4f;
    int HitCount = 0;   // hit reactions played
    int FireCount = 0;  // fire animations played

    bool isWeaponsBlocked() const { return weaponsBlocked_; }
    void OnGetHit();
    void OnWeaponBlock(bool blocked);
    void PlayFireAnimation(GunType type);
    void SetNetworkWeapon(GunType type);
    GunType GetCurretWeaponType() const { return cacheWeaponType; }

    void Awake() override;
    void OnUpdate() override;

  private:
    Animator* Anim();
    void StepCycle(float dt);
    void PlayFootStep();

    bool weaponsBlocked_ = false;
    int frame_ = 0;
};

}  // namespace kora
