/*
 * Turns sparse network samples into per-frame motion. OnSample stores the newest sample beside the
 * one before it, and Update steps the caller's current pose towards the newest one by the
 * configured mode. The smoothers never keep the displayed pose, so the caller must pass back where
 * the object is now each frame. Sample times and now have to come from the same clock.
 */
#include "platform/net/smoother.h"

#include <algorithm>

namespace kora::net {

void PositionSmoother::OnSample(Vector3 position, double time, Vector3 velocity) {
    // Out-of-order samples would pull the object back.
    if (samples_ > 0 && time < lastTime_) return;
    // Shift the old sample back before overwriting it, since the speed estimate needs both.
    previous_ = last_;
    previousTime_ = lastTime_;
    last_ = position;
    lastTime_ = time;
    if (settings_.mode == SmoothingMode::SynchronizedSpeed || samples_ == 0) {
        // One sample implies no speed, so the first takes the velocity passed in, whatever the
        // mode.
        velocity_ = velocity;
    } else {
        const double dt = lastTime_ - previousTime_;
        // From x = 1 to x = 3 in 0.1 s gives 20 units per second. Samples with practically equal
        // times keep the earlier velocity instead of dividing by almost zero.
        velocity_ = dt > 1e-6 ? (last_ - previous_) * static_cast<float>(1.0 / dt) : velocity_;
    }
    ++samples_;
}

Vector3 PositionSmoother::Target(double now) const {
    if (!settings_.extrapolate || samples_ == 0) return last_;
    // Clamped at both ends: a now earlier than the sample gives 0, and with a limit of 0.25 a
    // sample one second old still runs only 0.25 s ahead.
    const float ahead =
        static_cast<float>(std::clamp(now - lastTime_, 0.0, double(settings_.maxExtrapolation)));
    return last_ + velocity_ * ahead;
}

Vector3 PositionSmoother::Update(Vector3 current, float dt, double now) const {
    if (samples_ == 0) return current;
    const Vector3 target = Target(now);
    const float gap = Vector3::Distance(current, target);
    // Tested before the mode, so a teleport jumps in all of them.
    if (settings_.teleportDistance > 0.0f && gap > settings_.teleportDistance) return target;
    switch (settings_.mode) {
        case SmoothingMode::None:
            return target;
        case SmoothingMode::FixedSpeed:
            return Vector3::MoveTowards(current, target, settings_.fixedSpeed * dt);
        case SmoothingMode::EstimatedSpeed:
        case SmoothingMode::SynchronizedSpeed: {
            // With no motion to go by, close the gap over one sample interval.
            float speed = velocity_.magnitude();
            // The gap is measured anew each frame, so the approach slows down: a gap of 2 gives 20
            // units per second, a gap of 1 gives 10.
            if (speed < 1e-4f) speed = gap * 10.0f;
            return Vector3::MoveTowards(current, target, speed * dt);
        }
        case SmoothingMode::Lerp:
            return Vector3::Lerp(current, target, settings_.lerpSpeed * dt);
    }
    return target;
}

void RotationSmoother::OnSample(Quaternion rotation, double time) {
    if (samples_ > 0 && time < lastTime_) return;
    // The first sample serves as its own predecessor. The interval is then 0, and Update takes its
    // fallback speed instead of a turn from the default rotation.
    previous_ = samples_ == 0 ? rotation : last_;
    previousTime_ = samples_ == 0 ? time : lastTime_;
    last_ = rotation;
    lastTime_ = time;
    ++samples_;
}

Quaternion RotationSmoother::Update(Quaternion current, float dt) const {
    if (samples_ == 0) return current;
    switch (settings_.mode) {
        case SmoothingMode::None:
            return last_;
        case SmoothingMode::FixedSpeed:
            return Quaternion::RotateTowards(current, last_, settings_.fixedSpeed * dt);
        case SmoothingMode::EstimatedSpeed:
        case SmoothingMode::SynchronizedSpeed: {
            const double interval = lastTime_ - previousTime_;
            float speed =
                interval > 1e-6 ? static_cast<float>(Quaternion::Angle(previous_, last_) / interval) : 0.0f;
            // No measurable turn between the samples: 30 degrees left to go gives 300 degrees per
            // second.
            if (speed < 1e-3f) speed = Quaternion::Angle(current, last_) * 10.0f;
            return Quaternion::RotateTowards(current, last_, speed * dt);
        }
        case SmoothingMode::Lerp:
            return Quaternion::Slerp(current, last_, settings_.lerpSpeed * dt);
    }
    return last_;
}

}  // namespace kora::net
