// Transform hierarchy maths.

#include "engine_fixture.h"

namespace kora::test {
namespace {

// Compares component by component with a tolerance, as rotations and scaling leave small rounding
// errors.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, WorldAndLocalSpacesRoundTripThroughAParentChain) {
    Runtime rt(TestOptions());
    Runtime::Scope scope(rt);
    Transform& root = rt.CreateGameObject("root")->transform();
    Transform& arm = rt.CreateGameObject("arm")->transform();
    Transform& hand = rt.CreateGameObject("hand")->transform();
    root.SetPosition({10, 0, 0});
    root.SetRotation(Quaternion::Euler(0, 90, 0));
    root.SetLocalScale({2, 2, 2});
    arm.SetParent(&root, false);
    arm.SetLocalPosition({0, 0, 1});  // one unit ahead of root, scaled by 2, turned to +x
    hand.SetParent(&arm, false);
    hand.SetLocalPosition({0, 1, 0});
    // The arm's offset (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and added to (10, 0,
    // 0).
    ExpectNear(arm.position(), {12, 0, 0});
    ExpectNear(hand.position(), {12, 2, 0});
    ExpectNear(hand.forward(), {1, 0, 0});
    // Runs the same steps backwards: (2, 2, 0) from the root turns to (0, 2, 2) and halves to (0,
    // 1, 1).
    ExpectNear(root.InverseTransformPoint(hand.position()), {0, 1, 1});
    // Directions are rotated but not scaled, so the length stays 1 despite the root's scale of 2.
    ExpectNear(root.TransformDirection(Vector3::forward), {1, 0, 0});
    ExpectNear(root.InverseTransformDirection(Vector3::right), {0, 0, 1});
    ExpectNear(root.localToWorldMatrix().MultiplyPoint3x4({0, 1, 1}), hand.position());
    // Re-parenting keeps the world pose unless asked otherwise.
    hand.SetParent(nullptr);
    ExpectNear(hand.position(), {12, 2, 0});
    hand.SetParent(&root, true);
    ExpectNear(hand.position(), {12, 2, 0});
    ExpectNear(hand.localPosition(), {0, 1, 1});
    // Passing false keeps the local numbers and lets the world position change.
    hand.SetParent(&arm, false);
    ExpectNear(hand.localPosition(), {0, 1, 1});
    // LookAt, Find by path, sibling order, no cycles.
    arm.LookAt(Vector3(12, 0, -5));
    // The target lies straight along -z from the arm at (12, 0, 0), and the world direction must
    // hold despite the root's own rotation.
    ExpectNear(arm.forward(), {0, 0, -1});
    EXPECT_EQ(root.Find("arm/hand"), &hand);
    EXPECT_EQ(root.Find("arm/nothing"), nullptr);
    // The hand is a descendant of the root, so this would close a loop; the call has to leave the
    // root without a parent.
    root.SetParent(&hand);
    EXPECT_EQ(root.parent(), nullptr);
    Transform& second = rt.CreateGameObject("second")->transform();
    second.SetParent(&root);
    second.SetAsFirstSibling();
    EXPECT_EQ(root.GetChild(0), &second);
    // Moving "second" to the front shifts the arm from index 0 to 1.
    EXPECT_EQ(arm.GetSiblingIndex(), 1);
}

}  // namespace
}  // namespace kora::test
