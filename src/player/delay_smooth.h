#pragma once
// The first-person weapon holder's rest and landing motion: every frame its rotation returns toward the
// rotation it had at start, and a landing tips the weapons down and a random way aside for a moment. It also
// keeps the sway settings that the gun writes while aiming and restores afterwards; on touch devices no
// pointer sway moves the holder, so `maxAmount`, `Smoothness` and `Amount` only carry the gun's values.
#include "core/managed_behaviour.h"
#include "platform/engine/random_generator.h"
#include "player/landing_tips.h"

namespace kora {

class gx_DelaySmooth : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_DelaySmooth)

    float maxAmount = 0.05f;
    float MovementAmount = 2;  // resting sway amount
    float Smoothness = 3;
    float m_time = 0.2f;  // landing tip duration, seconds
    float m_ReturnSpeed = 5;
    float SliderAmount = 12;  // bound of the tip's random yaw
    float DownAmount = 13;    // pitch of the tip
    Vector3 def;
    Quaternion DefaultRot;

    float Amount() const { return amount_; }
    void SetAmount(float amount) { amount_ = amount; }
    // Back to the resting sway amount.
    void ResetSettings() { amount_ = MovementAmount; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    void OnSmallImpact();
    void OnFall(float t_amount);

  private:
    float amount_ = 2;
    LandingTips tips_;
    // Its own generator: a landing's yaw must not shift the draws the match's seeded runs depend on.
    RandomGenerator random_{0x7eed5u};
};

}  // namespace kora
