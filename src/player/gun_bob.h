#pragma once
// The first-person weapon bob on the weapon holder: sways and lifts the holder and rolls the camera holder
// with the body's walk or run, and times the footsteps (two per bob cycle). The weapon's animation driver can
// take over through AnimatedThis.
#include <functional>

#include "core/managed_behaviour.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "player/player_state.h"

namespace kora {

class gx_FirstPersonController;

class gx_GunBob : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_GunBob)

    using AnimateFn = std::function<void(PlayerState)>;

    float WalkSpeedMultiplier = 1;
    float RunSpeedMultiplier = 1;
    float EulerZAmount = 5;
    float RunEulerZAmount = 5;
    float EulerXAmount = 5;
    float RunEulerXAmount = 5;
    float idleBobbingSpeed = 0.1f;
    float WalkOscillationAmount = 0.04f;
    float RunOscillationAmount = 0.1f;
    float WalkLerpSpeed = 2;
    float RunLerpSpeed = 4;

    Vector3 midpoint;
    Vector3 localRotation;
    float timer = 0;
    float lerp = 2;
    float bobbingSpeed = 0;
    Ref<gx_FirstPersonController> motor;
    float BobbingAmount = 0;
    float tempWalkSpeed = 0;
    float tempRunSpeed = 0;
    float tempIdleSpeed = 0;
    float waveslice = 0;
    float waveslice2 = 0;
    float eulerZ = 0;
    float eulerX = 0;
    bool rightFoot = false;

    bool isAim = false;        // set by the gun
    float Intensitity = 1.0f;  // the gun sets 0.01 while aiming and 1 otherwise
    bool useAnimation() const { return useAnimation_; }
    void AnimatedThis(AnimateFn callback, bool useAnim);

    void Awake() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;

  private:
    AnimateFn AnimateCallback;
    bool useAnimation_ = false;
};

}  // namespace kora
