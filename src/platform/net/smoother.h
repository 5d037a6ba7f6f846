#pragma once
// Smoothing of a remote object's position and rotation between network samples. Pure logic on service time,
// so it is tested without an engine.

#include "platform/engine/math.h"

namespace kora::net {

enum class SmoothingMode : int {
    None = 0,               // jump to each sample
    FixedSpeed = 1,         // move at `fixedSpeed` units (degrees for rotation) per second
    EstimatedSpeed = 2,     // move at the speed the last two samples imply
    SynchronizedSpeed = 3,  // move at the speed the owner sends
    Lerp = 4,               // close `lerpSpeed` × dt of the gap each frame
};

struct SmootherSettings {
    SmoothingMode mode = SmoothingMode::EstimatedSpeed;
    float fixedSpeed = 5.0f;
    float lerpSpeed = 10.0f;
    // Run ahead of the last sample along its velocity, for at most maxExtrapolation seconds.
    bool extrapolate = false;
    float maxExtrapolation = 0.25f;
    // A gap larger than this is a teleport: jump instead of gliding (0: never).
    float teleportDistance = 5.0f;
};

class PositionSmoother {
  public:
    explicit PositionSmoother(SmootherSettings settings = {}) : settings_(settings) {}

    // A sample sent at service time `time`; `velocity` as the owner measured it.
    void OnSample(Vector3 position, double time, Vector3 velocity = Vector3());
    // Where the object should be heading at service time `now`.
    Vector3 Target(double now) const;
    // The next position from `current` after a frame of `dt` seconds.
    Vector3 Update(Vector3 current, float dt, double now) const;
    bool HasSample() const { return samples_ > 0; }
    SmootherSettings& settings() { return settings_; }

  private:
    SmootherSettings settings_;
    Vector3 last_, previous_, velocity_;
    double lastTime_ = 0.0, previousTime_ = 0.0;
    int samples_ = 0;
};

class RotationSmoother {
  public:
    explicit RotationSmoother(SmootherSettings settings = {}) : settings_(settings) {}

    void OnSample(Quaternion rotation, double time);
    // Speed-based modes use the angular speed of the last two samples (EstimatedSpeed, SynchronizedSpeed) or
    // fixedSpeed in degrees per second.
    Quaternion Update(Quaternion current, float dt) const;
    bool HasSample() const { return samples_ > 0; }
    SmootherSettings& settings() { return settings_; }

  private:
    SmootherSettings settings_;
    Quaternion last_, previous_;
    double lastTime_ = 0.0, previousTime_ = 0.0;
    int samples_ = 0;
};

}  // namespace kora::net
