#pragma once
// Drives the weapon model's animation and gives the gun the durations it waits for. Without clips every
// duration is 0, so the gun is ready at once. It also runs the shell-by-shell reload: one round per
// `InsertSpeed` seconds, stopped after the current round when cancelled.
#include <string>

#include "core/managed_behaviour.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"

namespace kora {

class gx_Gun;
class gx_GunManager;

class gx_WeaponAnimation : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_WeaponAnimation)

    enum class AnimationType : int32_t { Animation = 0, Animator = 1 };
    AnimationType m_AnimationType = AnimationType::Animator;
    // Clip lengths in seconds (0: no such clip).
    float DrawLength = 0, FireLength = 0, StartReloadLength = 0, AfterReloadLength = 0;
    float FireSpeed = 1, DrawSpeed = 1, HideSpeed = 1;
    float InsertSpeed = 1;  // seconds per inserted round
    bool AnimatedMovements = false, DrawAfterFire = false;
    bool cancelReload = false;
    std::string State;  // last state played, for logs and tests
    Ref<gx_Gun> ParentGun;

    float DrawWeapon();
    void HideWeapon();
    float Fire();
    float AimFire();
    float KnifeFire(bool quick);
    float FireGrenade(bool fast);
    void Reload(float reloadTime);
    void SplitReload(float reloadTime, int rounds);
    void CancelReload() { cancelReload = true; }
    void ThrowProjectile();
    float GetFireLenght() const { return FireLength / (FireSpeed > 0 ? FireSpeed : 1); }
    float GetDrawLenght() const { return DrawLength / (DrawSpeed > 0 ? DrawSpeed : 1); }
    float GetFirePlusDrawLenght() const { return GetFireLenght() + GetDrawLenght(); }

    void Awake() override;

  private:
    Sequence Split(int rounds);
    gx_GunManager* Manager();
    SequenceHandle split_;
};

}  // namespace kora
