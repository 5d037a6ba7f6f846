// Joints of the world: a jointed chain falls as one body, within its limits, and the joined pairs do not
// collide with each other.

#include <gtest/gtest.h>

#include <cmath>

#include "world_fixture.h"

namespace kora::phys::test {
namespace {

float AngleDeg(Vector3 a, Vector3 b) {
    const float d = Vector3::Dot(a.normalized(), b.normalized());
    return std::acos(std::clamp(d, -1.0f, 1.0f)) * 57.29578f;
}

// Three overlapping bones in a row along X, each joined at its left end to the bone before it.
struct Chain {
    World world;
    BodyId floor = AddBox(world, {0, -0.5f, 0}, {40, 1, 40});
    BodyId bones[3];
    JointId joints[2];
    explicit Chain(float height) {
        for (int i = 0; i < 3; ++i)
            bones[i] =
                AddBox(world, {i * 0.5f, height, 0}, {0.6f, 0.2f, 0.2f}, 0, false, BodyKind::Kinematic);
        for (int i = 0; i < 2; ++i) {
            JointDesc d;
            d.anchor = {i * 0.5f + 0.25f, height, 0};
            d.twistAxis = {1, 0, 0};
            d.swingLimit = 30;
            d.twistLimit = 20;
            joints[i] = world.CreateJoint(bones[i], bones[i + 1], d);
        }
    }
    // Where joint i's anchor is, as seen from each of its two bones.
    void Anchors(int i, Vector3& fromParent, Vector3& fromChild) {
        fromParent = world.Position(bones[i]) + world.Rotation(bones[i]) * Vector3(0.25f, 0, 0);
        fromChild = world.Position(bones[i + 1]) + world.Rotation(bones[i + 1]) * Vector3(-0.25f, 0, 0);
    }
    void Run(float seconds) {
        for (int s = 0; s < static_cast<int>(seconds / 0.02f); ++s)
            world.Step(0.02f);
    }
};

TEST(WorldJointsTest, ADroppedChainStaysJoinedWithinItsLimitsAndComesToRest) {
    Chain c(2.0f);
    ASSERT_TRUE(c.world.JointAlive(c.joints[0]));
    c.Run(0.5f);
    EXPECT_NEAR(c.world.Position(c.bones[0]).y, 2.0f, 1e-4f) << "kinematic bones hold still";
    // Ragdolled: dynamic, with a kick to the last bone so the chain bends.
    for (BodyId b : c.bones)
        c.world.SetKinematic(b, false);
    c.world.SetVelocity(c.bones[2], {0, 3, 1.5f});
    float worstGap = 0, worstBend = 0;
    for (int s = 0; s < 150; ++s) {
        c.world.Step(0.02f);
        for (int j = 0; j < 2; ++j) {
            Vector3 a, b;
            c.Anchors(j, a, b);
            worstGap = std::max(worstGap, Vector3::Distance(a, b));
            const Vector3 pa = c.world.Rotation(c.bones[j]) * Vector3(1, 0, 0);
            const Vector3 pb = c.world.Rotation(c.bones[j + 1]) * Vector3(1, 0, 0);
            worstBend = std::max(worstBend, AngleDeg(pa, pb));
        }
    }
    EXPECT_LT(worstGap, 0.05f) << "bones stay attached";
    EXPECT_LT(worstBend, 30.0f + 6.0f) << "the swing limit holds";
    for (BodyId b : c.bones) {
        EXPECT_LT(c.world.Velocity(b).magnitude(), 0.1f) << "at rest within 3 s";
        EXPECT_GT(c.world.Position(b).y, 0.0f) << "on the floor, not through it";
        EXPECT_LT(c.world.Position(b).y, 0.4f);
    }
}

TEST(WorldJointsTest, JoinedBonesOverlapWithoutPushingApartButStillHitOthers) {
    Chain c(0.1f);  // resting on the floor, each bone overlapping the next by 0.1 m
    for (BodyId b : c.bones)
        c.world.SetKinematic(b, false);
    const float span = c.world.Position(c.bones[2]).x - c.world.Position(c.bones[0]).x;
    c.Run(1.0f);
    EXPECT_NEAR(c.world.Position(c.bones[2]).x - c.world.Position(c.bones[0]).x, span, 0.05f)
        << "a joined pair does not collide";
    // A loose box dropped on the chain still lands on it.
    const BodyId crate = AddBox(c.world, {0.5f, 1.0f, 0}, {0.3f, 0.3f, 0.3f}, 0, false, BodyKind::Dynamic);
    c.Run(1.5f);
    EXPECT_GT(c.world.Position(crate).y, 0.3f);
}

TEST(WorldJointsTest, JointsEndWithTheirBodiesAndRefuseBadInput) {
    Chain c(1.0f);
    EXPECT_EQ(c.world.jointCount(), 2u);
    JointDesc bad;
    bad.anchor = {NAN, 0, 0};
    EXPECT_FALSE(c.world.CreateJoint(c.bones[0], c.bones[1], bad).valid());
    EXPECT_FALSE(c.world.CreateJoint(c.bones[0], c.floor, JointDesc{}).valid())
        << "static bodies take no joint";
    EXPECT_FALSE(c.world.CreateJoint(c.bones[0], c.bones[0], JointDesc{}).valid());
    for (BodyId b : c.bones)
        c.world.SetKinematic(b, false);
    c.Run(0.2f);
    c.world.DestroyBody(c.bones[1]);
    EXPECT_FALSE(c.world.JointAlive(c.joints[0]));
    EXPECT_FALSE(c.world.JointAlive(c.joints[1]));
    EXPECT_EQ(c.world.jointCount(), 0u);
    c.Run(0.5f);                        // stepping after the bodies went must not touch a freed constraint
    c.world.DestroyJoint(c.joints[0]);  // a second destroy is a no-op
}

}  // namespace
}  // namespace kora::phys::test
