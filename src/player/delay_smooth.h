#pragma once
// The weapon holder's sway settings that the gun writes while aiming and restores afterwards. The return
// to rest and the landing tip come with the first-person view motion.
#include "core/managed_behaviour.h"

namespace kora {

class gx_DelaySmooth : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_DelaySmooth)

    float MovementAmount = 2;  // resting sway amount
    float Smoothness = 3;

    float Amount() const { return amount_; }
    void SetAmount(float amount) { amount_ = amount; }
    // Back to the resting sway amount.
    void ResetSettings() { amount_ = MovementAmount; }

    void Awake() override;

  private:
    float amount_ = 2;
};

}  // namespace kora
