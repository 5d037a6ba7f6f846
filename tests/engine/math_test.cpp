// Conventions of the maths layer: left-handed, y up, z forward, Euler angles applied Z then X then Y.

#include <gtest/gtest.h>

#include "platform/engine/math.h"
#include "platform/engine/transform.h"

namespace kora {
namespace {

// Compares results of the rotation, scalar, colour and curve helpers with values worked out by
// hand. Rotations are mostly judged by where they send a direction vector, using this
// component-wise comparison with a tolerance, because different angles can describe the same
// rotation.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, RotationsFollowTheLeftHandedConventions) {
    struct Case {
        Vector3 euler;
        Vector3 forward;  // rotation * forward
    };
    // In the last case a pitch of 30 lowers forward to y = -sin 30 = -0.5, and the yaw of 90 then
    // turns the remaining cos 30 from z to x.
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}},   // yaw right
        {{90, 0, 0}, {0, -1, 0}},  // pitch down
        {{0, 0, 90}, {0, 0, 1}},   // roll leaves forward
        {{0, -90, 0}, {-1, 0, 0}}, {{30, 90, 0}, {Mathf::Cos(30 * Mathf::Deg2Rad), -0.5f, 0}},
    };
    for (const auto& c : cases) {
        Quaternion q = Quaternion::Euler(c.euler);
        ExpectNear(q * Vector3::forward, c.forward);
        // Converts to angles and back, comparing directions only: at a pitch of 90 the angles are
        // not unique.
        ExpectNear(Quaternion::Euler(q.eulerAngles()) * Vector3::forward, c.forward);
    }
    // Z-X-Y order: roll first, then pitch, then yaw, all about the parent's axes.
    Quaternion zxy = Quaternion::Euler(10, 20, 30);
    // In a quaternion product the rightmost factor acts first, so roll is written last.
    Quaternion composed = Quaternion::AngleAxis(20, Vector3::up) * Quaternion::AngleAxis(10, Vector3::right) *
                          Quaternion::AngleAxis(30, Vector3::forward);
    EXPECT_TRUE(zxy == composed);
    ExpectNear(Quaternion::Euler(10, 20, 30).eulerAngles(), Vector3(10, 20, 30), 1e-3f);
    ExpectNear(Quaternion::LookRotation(Vector3::right).eulerAngles(), Vector3(0, 90, 0), 1e-3f);
    ExpectNear(Quaternion::FromToRotation(Vector3::up, Vector3::forward) * Vector3::up, Vector3::forward);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 45, 0)), 45.0f, 1e-2f);
    ExpectNear(Quaternion::Slerp(Quaternion::identity, Quaternion::Euler(0, 90, 0), 0.5f) * Vector3::forward,
               Vector3(Mathf::Sin(Mathf::PI / 4), 0, Mathf::Cos(Mathf::PI / 4)));
}

TEST(Math, ScalarHelpers) {
    EXPECT_FLOAT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    // The factor 1.5 is clamped to 1, so the result stops at the end value.
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
    // A full step of 3 would overshoot to 12, so it stops at the target.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10.0f);
    EXPECT_NEAR(Mathf::Repeat(-1.0f, 3.0f), 2.0f, 1e-6f);
    // Going up to 3 and back by the remaining 1 gives 2.
    EXPECT_NEAR(Mathf::PingPong(4.0f, 3.0f), 2.0f, 1e-6f);
    // Takes the short way through 360: 20 rather than -340.
    EXPECT_NEAR(Mathf::DeltaAngle(350, 10), 20.0f, 1e-4f);
    // v carries the velocity from call to call, so it must persist across the loop. The 300 steps
    // cover 5 seconds, long enough to settle with a smoothing time of 0.3.
    float v = 0, x = 0;
    for (int i = 0; i < 300; ++i)
        x = Mathf::SmoothDamp(x, 10, v, 0.3f, 1.0f / 60);
    EXPECT_NEAR(x, 10.0f, 1e-2f);
    // Half of 255 is 127.5, which rounds up to 128, or 80 in hex.
    EXPECT_EQ(Color(1, 0, 0.5f).ToHexRGB(), "FF0080");
    Color c;
    EXPECT_TRUE(Color::TryParseHtml("#00FF0080", c));
    EXPECT_NEAR(c.a, 128 / 255.0f, 1e-3f);
    EXPECT_FALSE(Color::TryParseHtml("#12", c));
    AnimationCurve ramp = AnimationCurve::Linear(0, 0, 1, 10);
    EXPECT_NEAR(ramp.Evaluate(0.25f), 2.5f, 1e-4f);
    // Beyond its last key the curve holds the final value instead of extrapolating to 20.
    EXPECT_NEAR(ramp.Evaluate(2.0f), 10.0f, 1e-4f);
}

}  // namespace
}  // namespace kora
