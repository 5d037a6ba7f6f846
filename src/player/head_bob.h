#pragma once
// The spring-damped head bob of the local player's camera rig, ticked every physics step: it follows the
// speed of its own object, dips and nods on landing and plays the jump and landing sounds. It moves a pivot
// of its own that takes `head`'s place (rig_pivot.h), so the camera keeps the look's and the shake's writes.
// Without a movement controller on the root it still bobs with its object's motion but keeps the walking
// stride and plays no sound.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class AudioSource;
class gx_FirstPersonController;

class gx_HeadBob : public Component {
  public:
    Ref<Transform> head;
    float headBobFrequency = 1.5f;  // stride time divisor in use, chosen every step
    float headBobFrequencyRunning = 1.5f;
    float headBobHeight = 0.3f;
    float headBobSwayAngle = 0.5f;
    float headBobSideMovement = 0.05f;
    float bobHeightSpeedMultiplier = 0.3f;
    float bobStrideSpeedLengthen = 0.3f;
    float jumpLandMove = 3;
    float jumpLandTilt = 60;
    std::string jumpSound;
    std::string landSound;
    Ref<gx_FirstPersonController> character;

    Vector3 originalLocalPos;
    float headBobCycle = 0;
    float headBobFade = 0;
    float springPos = 0;
    float springVelocity = 0;
    float springElastic = 1.1f;
    float springDampen = 0.8f;
    float springVelocityThreshold = 0.05f;
    float springPositionThreshold = 0.05f;
    Vector3 prevPosition;
    Vector3 prevVelocity;
    bool prevGrounded = true;
    float DefaultFrequemcy = 1.5f;

    // What the bob moves: the pivot above `head`, or null before the first step or without a head.
    Transform* moved() const { return pivot_.get(); }

    void Start() override;
    void FixedUpdate() override;

  private:
    Ref<Transform> pivot_;
    Ref<AudioSource> audio_;
};

}  // namespace kora
