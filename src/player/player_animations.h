#pragma once
// Third-person animation driver of a player body: feeds the body animator from what the player sync received
// (state, grounded, velocity, first-person action state), plays the fire and hit reactions and holds the
// weapon type the body carries (-1 while weapons are blocked). Foot steps of remote bodies follow the
// catalogue's CalculateNetworkFootSteps and are not played yet.
#include "core/managed_behaviour.h"
#include "core/match_types.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class Animator;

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

    bool weaponsBlocked_ = false;
    int frame_ = 0;
};

}  // namespace kora
