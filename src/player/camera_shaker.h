#pragma once
// On the local player's camera: the timed random shake that shots, hits and blasts ask for, and the
// post-processing switches of this camera (ambient occlusion) and of the weapon camera, its first child
// (motion blur, chromatic aberration, anti-aliasing, bloom). A camera without post-processing (removed on
// weak devices) is skipped. The shake assumes the camera rests at x = y = 0 under its parent: the target of
// the jitter is absolute, only the rest depth is kept.
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/random_generator.h"
#include "platform/engine/ref.h"

namespace kora {

class PostProcessing;

class gx_CameraShaker : public Component {
  public:
    Vector3 OrigiPosition;
    Quaternion DefaultCamRot;
    Ref<PostProcessing> PostEffect;
    Ref<PostProcessing> SecondPostEffect;

    // `amount` does not enter the motion; the raisers pass it along all the same.
    void OnShake(float amount, float duration, float intense, bool aim);
    void OnPostEffect(bool chrab, bool anti, bool bloom, bool ssao, bool motionBlur);
    // The stored switches; an absent key means on, motion blur defaults to the catalogue's choice.
    void LoadEffectsStoreData();

    bool shaking() const { return shaking_; }
    // The jitter target of the last shaken frame (local position and Euler angles).
    Vector3 targetPosition() const { return targetPosition_; }
    Vector3 targetAngles() const { return targetAngles_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    bool shaking_ = false;
    bool aim_ = false;
    float elapsed_ = 0, duration_ = 0, intense_ = 0;
    Vector3 targetPosition_, targetAngles_;
    // Its own generator: shots must not shift the draws the match's seeded runs depend on.
    RandomGenerator random_{0x5a4bu};
};

}  // namespace kora
