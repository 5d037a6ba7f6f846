/*
 * Checks how position and rotation smoothers turn occasional samples into motion. Each test picks
 * a mode, feeds samples through OnSample, then asks Update for the next value or Target for the
 * goal at a given time. Update receives the current value from the caller, so continued motion
 * means passing its last result back in.
 */
#include "platform/net/smoother.h"

#include <gtest/gtest.h>

namespace kora::net {
namespace {

// One set of speeds for all modes, chosen so that each gives a different first step. A teleport
// distance of 0 leaves jumping off, so a test that wants it sets its own.
SmootherSettings Mode(SmoothingMode mode) {
    SmootherSettings s;
    s.mode = mode;
    s.fixedSpeed = 2.0f;
    s.lerpSpeed = 5.0f;
    s.teleportDistance = 0.0f;
    return s;
}

TEST(SmootherTest, EachModeStepsTowardsTheSample) {
    struct Case {
        SmoothingMode mode;
        float afterOneStep;  // x after 0.1 s from 0 towards a sample at x = 1
    };
    // EstimatedSpeed: samples 0 then 1 a second apart imply 1 unit/s. SynchronizedSpeed: the owner says 4.
    const Case cases[] = {{SmoothingMode::None, 1.0f},
                          {SmoothingMode::FixedSpeed, 0.2f},
                          {SmoothingMode::EstimatedSpeed, 0.1f},
                          {SmoothingMode::SynchronizedSpeed, 0.4f},
                          {SmoothingMode::Lerp, 0.5f}};
    for (const auto& tc : cases) {
        PositionSmoother s(Mode(tc.mode));
        // The owner's velocity of 4 goes to every mode, yet only SynchronizedSpeed may follow it:
        // 4 * 0.1 = 0.4. FixedSpeed gives 2 * 0.1 = 0.2, and Lerp covers 5 * 0.1 = 0.5 of the
        // distance.
        s.OnSample(Vector3(0, 0, 0), 0.0, Vector3(4, 0, 0));
        s.OnSample(Vector3(1, 0, 0), 1.0, Vector3(4, 0, 0));
        const Vector3 p = s.Update(Vector3(0, 0, 0), 0.1f, 1.0);
        EXPECT_NEAR(p.x, tc.afterOneStep, 1e-4f) << static_cast<int>(tc.mode);
        // Every mode arrives and stays.
        Vector3 q;
        // 200 steps of 0.05 s make 10 s, while the slowest mode needs 1 s for the single unit.
        for (int i = 0; i < 200; ++i)
            q = s.Update(q, 0.05f, 1.0);
        EXPECT_NEAR(q.x, 1.0f, 1e-3f) << static_cast<int>(tc.mode);
    }
}

TEST(SmootherTest, TeleportDistanceJumps) {
    SmootherSettings settings = Mode(SmoothingMode::FixedSpeed);
    settings.teleportDistance = 3.0f;
    PositionSmoother s(settings);
    s.OnSample(Vector3(10, 0, 0), 0.0);
    // 10 units away exceeds 3, so it jumps; below, 2 units away it moves 2 * 0.1 = 0.2.
    EXPECT_EQ(s.Update(Vector3(0, 0, 0), 0.1f, 0.0).x, 10.0f);
    s.OnSample(Vector3(12, 0, 0), 0.1);
    EXPECT_NEAR(s.Update(Vector3(10, 0, 0), 0.1f, 0.1).x, 10.2f, 1e-4f) << "within the distance it glides";
}

TEST(SmootherTest, ExtrapolationRunsAheadForALimitedTime) {
    SmootherSettings settings = Mode(SmoothingMode::None);
    settings.extrapolate = true;
    settings.maxExtrapolation = 0.25f;
    PositionSmoother s(settings);
    s.OnSample(Vector3(0, 0, 0), 0.0);
    s.OnSample(Vector3(1, 0, 0), 0.5);  // 2 units per second
    // 0.1 s past the last sample adds 0.2; at 5.0 the 4.5 s are cut to 0.25 s, which adds 0.5.
    EXPECT_NEAR(s.Target(0.6).x, 1.2f, 1e-4f);
    EXPECT_NEAR(s.Target(5.0).x, 1.5f, 1e-4f) << "no further than maxExtrapolation";
}

TEST(SmootherTest, OlderSamplesAreIgnored) {
    PositionSmoother s(Mode(SmoothingMode::None));
    s.OnSample(Vector3(5, 0, 0), 2.0);
    // Arrives later but carries the earlier time, so the time decides and not the order of calls.
    s.OnSample(Vector3(1, 0, 0), 1.0);
    EXPECT_EQ(s.Target(2.0).x, 5.0f);
}

TEST(SmootherTest, RotationLerpsAndTurnsAtFixedSpeed) {
    const Quaternion target = Quaternion::Euler(0, 90, 0);
    RotationSmoother fixed(Mode(SmoothingMode::FixedSpeed));
    // For rotations the speed counts in degrees per second: one second turns 45 of the 90 degrees
    // and leaves 45.
    fixed.settings().fixedSpeed = 45.0f;
    fixed.OnSample(target, 0.0);
    EXPECT_NEAR(Quaternion::Angle(fixed.Update(Quaternion::identity, 1.0f), target), 45.0f, 0.1f);
    RotationSmoother none(Mode(SmoothingMode::None));
    none.OnSample(target, 0.0);
    EXPECT_NEAR(Quaternion::Angle(none.Update(Quaternion::identity, 0.01f), target), 0.0f, 0.1f);
}

}  // namespace
}  // namespace kora::net
