/*
 * Swings the weapon holder on two sine waves read from one running timer. OnUpdate picks
 * amplitude, tilt, smoothing and timer step from the body's state; OnFixedUpdate advances the
 * timer, moves the holder and camera root, and fires footsteps at the sideways peaks. The step
 * speeds are worked out in OnFixedUpdate and picked up by the next OnUpdate, so a change of speed
 * reaches the timer a little later. Awake must run first, since it finds the controller and
 * records the rest pose.
 */
#include "player/gun_bob.h"

#include <cmath>
#include <utility>

#include "platform/engine/component_registry.h"
#include "platform/engine/time.h"
#include "player/first_person_controller.h"

namespace kora {

namespace {
constexpr float kTwoPi = 6.28318530718f;
// The sideways sine stays at or above 0.97 for about 0.49 radians around its peak, so a timer step
// larger than that can pass a peak without a footstep.
constexpr float kStepPeak = 0.97f;
constexpr float kMovingSpeed = 0.1f;
}  // namespace

KORA_COMPONENT(gx_GunBob) {
    d.Field("WalkSpeedMultiplier", &gx_GunBob::WalkSpeedMultiplier);
    d.Field("RunSpeedMultiplier", &gx_GunBob::RunSpeedMultiplier);
    d.Field("EulerZAmount", &gx_GunBob::EulerZAmount);
    d.Field("RunEulerZAmount", &gx_GunBob::RunEulerZAmount);
    d.Field("EulerXAmount", &gx_GunBob::EulerXAmount);
    d.Field("RunEulerXAmount", &gx_GunBob::RunEulerXAmount);
    d.Field("idleBobbingSpeed", &gx_GunBob::idleBobbingSpeed);
    d.Field("WalkOscillationAmount", &gx_GunBob::WalkOscillationAmount);
    d.Field("RunOscillationAmount", &gx_GunBob::RunOscillationAmount);
    d.Field("WalkLerpSpeed", &gx_GunBob::WalkLerpSpeed);
    d.Field("RunLerpSpeed", &gx_GunBob::RunLerpSpeed);
}

void gx_GunBob::AnimatedThis(AnimateFn callback, bool useAnim) {
    AnimateCallback = std::move(callback);
    useAnimation_ = useAnim;
}

void gx_GunBob::Awake() {
    gx_ManagedBehaviour::Awake();
    motor = transform().root().GetComponent<gx_FirstPersonController>();
    midpoint = transform().localPosition();
    localRotation = transform().localEulerAngles();
    // Starts at full strength; OnFixedUpdate multiplies the positional bob by this, but not the
    // tilt.
    Intensitity = 1.0f;
}

void gx_GunBob::OnUpdate() {
    gx_FirstPersonController* m = motor.get();
    if (m == nullptr) return;
    // While the animation driver is in charge, the callback gets the state every frame and
    // OnFixedUpdate returns early, so the holder stays where it was and no footstep is timed here.
    if (useAnimation_) {
        if (AnimateCallback) AnimateCallback(m->State);
        return;
    }
    // A jump keeps the settings chosen before it, so the timer runs on at the same pace in the
    // air.
    if (m->State == PlayerState::Jumping) return;
    const float speed = m->VelocityMagnitude;
    if (m->State == PlayerState::Running) {
        BobbingAmount = RunOscillationAmount;
        lerp = RunLerpSpeed;
        bobbingSpeed = tempRunSpeed;
        eulerZ = RunEulerZAmount;
        eulerX = RunEulerXAmount;
    } else if (speed > kMovingSpeed) {
        BobbingAmount = WalkOscillationAmount;
        lerp = WalkLerpSpeed;
        bobbingSpeed = tempWalkSpeed;
        eulerZ = EulerZAmount;
        eulerX = EulerXAmount;
    } else {
        lerp = WalkLerpSpeed;
        bobbingSpeed = tempIdleSpeed;
        eulerZ = EulerZAmount;
        eulerX = EulerXAmount;
        // Standing still keeps a tenth of the walking lift: 0.04 becomes 0.004.
        BobbingAmount = WalkOscillationAmount * 0.1f;
    }
}

void gx_GunBob::OnFixedUpdate() {
    gx_FirstPersonController* m = motor.get();
    if (m == nullptr || useAnimation_) return;
    // An idle speed of zero switches the whole bob off, walking and running included, because the
    // timer then stops advancing.
    if (idleBobbingSpeed != 0) {
        // Radians per physics step, not per second: at speed 5 and multiplier 1 this is 0.3, so a
        // full cycle takes about 21 steps.
        tempWalkSpeed = m->speed() * 0.06f * WalkSpeedMultiplier;
        tempRunSpeed = m->speed() * 0.03f * RunSpeedMultiplier;
        tempIdleSpeed = idleBobbingSpeed;
    } else {
        tempWalkSpeed = tempRunSpeed = tempIdleSpeed = 0;
    }
    // Twice the frequency of waveslice2, so the holder rises and falls twice for each left-right
    // sway. Both waves repeat after kTwoPi, so the wrap below causes no jump.
    waveslice = std::sin(2 * timer);
    waveslice2 = std::sin(timer);
    timer += bobbingSpeed;
    if (timer > kTwoPi) timer -= kTwoPi;

    const float d = Time::deltaTime();  // the fixed step here, steady by construction
    Transform* cameraRoot = m->CameraRoot.get();
    Vector3 target = transform().localPosition();
    auto settle = [&](float holderFactor) {
        transform().SetLocalRotation(
            Quaternion::Slerp(transform().localRotation(), Quaternion::identity, d * holderFactor));
        if (cameraRoot != nullptr)
            cameraRoot->SetLocalRotation(
                Quaternion::Slerp(cameraRoot->localRotation(), Quaternion::identity, d * lerp));
    };
    const float speed = m->VelocityMagnitude;
    // Exactly zero while the timer still stands at 0, as on the first step, so the holder heads
    // for its rest position.
    if (waveslice == 0) {
        target = midpoint;
        // Airborne steps match neither branch: target stays the current position and the rotations
        // are left alone.
        settle(12);
    } else if (m->isGrounded()) {
        const float lift = waveslice * BobbingAmount * Intensitity;
        if (speed <= kMovingSpeed || m->State == PlayerState::Idle) {
            target = Vector3(midpoint.x, midpoint.y + lift, target.z);
            settle(10);
        } else {
            target =
                Vector3(waveslice2 * BobbingAmount * Intensitity + midpoint.x, midpoint.y + lift, target.z);
            Quaternion holder = Quaternion::Euler(waveslice * eulerX + localRotation.x, localRotation.y,
                                                  waveslice2 * eulerZ + localRotation.z);
            transform().SetLocalRotation(Quaternion::Slerp(transform().localRotation(), holder, d * lerp));
            if (cameraRoot != nullptr)
                cameraRoot->SetLocalRotation(
                    Quaternion::Slerp(cameraRoot->localRotation(),
                                      Quaternion::Euler(0, 0, waveslice2 * eulerZ * 0.9f), d * lerp));
        }
    }
    // The holder chases the target by a fraction each step, so the visible swing is smaller than
    // the computed one; a higher lerp follows more closely.
    transform().SetLocalPosition(Vector3::Lerp(transform().localPosition(), target, d * lerp));

    if (m->VelocityMagnitude > kMovingSpeed) {
        // rightFoot lets each peak sound once although several steps may lie above the threshold,
        // and makes the two sides alternate.
        if (waveslice2 >= kStepPeak && !rightFoot) {
            m->PlayFootStepAudio(true);
            rightFoot = true;
        } else if (waveslice2 <= -kStepPeak && rightFoot) {
            m->PlayFootStepAudio(false);
            rightFoot = false;
        }
    }
}

}  // namespace kora
