// The body becomes a ragdoll at death: jointed bones that stay attached within their limits, come to rest,
// and never stand in a living player's way.
#include <gtest/gtest.h>

#include "platform/physics/character_controller.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "player_cluster.h"

namespace kora::test {
namespace {

// Kills one player in a two-client cluster and examines client 0's copy of the body. The joint
// geometry is recorded while the bones are still kinematic, because the living pose is the
// reference for the later gap and bend measurements. After three simulated seconds the same joints
// are measured again, and then client 0's living player is moved straight through the corpse.
constexpr int kDelta = 1, kRecon = 2;

// Anchor and rotation are kept relative to the parent bone, so the fall of the whole body cancels
// out and only movement between the two bones counts.
struct JointPose {
    CharacterJoint* joint;
    Vector3 parentAnchor;  // the anchor in the parent bone's frame
    Quaternion relative;   // the child's rotation in the parent's frame
    // Swing plus twist in degrees: a swing followed by a twist can never turn further than their
    // sum.
    float limit;
};

Quaternion Relative(CharacterJoint& j) {
    return Quaternion::Inverse(j.connectedBody->transform().rotation()) * j.transform().rotation();
}

TEST(Ragdoll, BonesStayJoinedWithinTheirLimitsComeToRestAndDoNotBlockTheLiving) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    gx_PlayerDamageManager* copy = c.Health(0, 1);
    auto* body = copy->BodyManager.get();
    ASSERT_NE(body, nullptr);
    std::vector<JointPose> joints;
    c.With(0, [&] {
        std::vector<CharacterJoint*> all;
        body->gameObject().GetComponentsInChildren(all, true);
        for (CharacterJoint* j : all)
            joints.push_back({j,
                              j->connectedBody->transform().InverseTransformPoint(
                                  j->transform().TransformPoint(j->anchor)),
                              Relative(*j), j->swingLimit + j->twistLimit});
    });
    ASSERT_EQ(joints.size(), 10u) << "eleven bones, ten joints";
    ASSERT_EQ(body->mRigidBody.size(), 11u);
    for (const auto& r : body->mRigidBody)
        EXPECT_TRUE(r->isKinematic) << "hit boxes follow the living body";

    // Shooter and victim are both client 1 while `body` belongs to client 0, so the ragdoll
    // measured here was set off by a death on another client.
    c.Hit(1, 1, 300, "Spine");  // shot by itself: every copy ragdolls
    c.StepSeconds(3.0f);
    ASSERT_EQ(body->transform().parent(), nullptr) << "detached from the player";
    float gap = 0, bend = 0, speed = 0, lowest = 10;
    c.With(0, [&] {
        for (const JointPose& p : joints) {
            const Vector3 fromChild = p.joint->transform().TransformPoint(p.joint->anchor);
            const Vector3 fromParent = p.joint->connectedBody->transform().TransformPoint(p.parentAnchor);
            gap = std::max(gap, Vector3::Distance(fromChild, fromParent));
            // Only the excess over the limit counts: a joint allowed 40 degrees that has turned 43
            // contributes 3.
            bend = std::max(bend, Quaternion::Angle(p.relative, Relative(*p.joint)) - p.limit);
            EXPECT_TRUE(p.joint->connected());
        }
        for (const auto& r : body->mRigidBody) {
            EXPECT_FALSE(r->isKinematic);
            speed = std::max(speed, r->velocity().magnitude());
            lowest = std::min(lowest, r->transform().position().y);
        }
    });
    EXPECT_LT(body->PelvisBone->position().y, 0.3f) << "the body fell";
    EXPECT_LT(gap, 0.05f) << "bones stay attached";
    EXPECT_LT(bend, 5.0f) << "within the swing and twist limits";
    EXPECT_LT(speed, 0.1f) << "lying still 3 s after the death";
    EXPECT_GT(lowest, 0.0f) << "on the dock, not through it";

    // The living player walks through the body: the layers of controllers and bones never meet.
    EXPECT_TRUE(c.With(0, [] {
        return Physics::GetIgnoreLayerCollision(LayerMask::NameToLayer("Player"),
                                                LayerMask::NameToLayer("Ragdoll"));
    }));
    const Vector3 hips = c.With(0, [&] { return body->PelvisBone->position(); });
    CharacterController* capsule = c.gm(0).OurPlayer->GetComponent<CharacterController>();
    c.With(0, [&] { capsule->transform().SetPosition(Vector3(hips.x - 1.5f, 0.05f, hips.z)); });
    c.Step(2);
    // Read after the two steps, so that settling from the placement is not counted as walking.
    const Vector3 start = capsule->transform().position();
    c.With(0, [&] {
        // Thirty moves of 0.1 cover 3 m, from 1.5 m before the hips to 1.5 m beyond them; a bone
        // in the way would shorten that.
        for (int k = 0; k < 30; ++k)
            capsule->Move(Vector3(0.1f, 0, 0));
    });
    EXPECT_NEAR(capsule->transform().position().x - start.x, 3.0f, 0.05f);
}

}  // namespace
}  // namespace kora::test
