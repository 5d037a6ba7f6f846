/*
 * Walks character controllers over the test map and checks position, ground state and collision
 * flags. The fixture's walk adds gravity to a horizontal speed, moves the controller and then
 * ticks the runtime, so 50 frames are one second of movement. Where controllers meet walls or each
 * other, the expected stop is the obstacle's face less the 0.4 radius.
 */
#include <gtest/gtest.h>

#include "map_fixture.h"

namespace kora::test {
namespace {

TEST(MapController, ClimbsTheStairsAndTheRamp) {
    MapRuntime map;
    CharacterController* cc = map.AddWalker({0, 0, -6});
    // Each step is under the walker's step offset of 0.4.
    map.Walk(cc, {3, 0, 0}, 80);  // up the four 0.3 steps to the 1.2 landing
    EXPECT_NEAR(cc->transform().position().y, 1.2f, 0.05f);
    EXPECT_TRUE(cc->isGrounded());

    CharacterController* ramp = map.AddWalker({-12, 0, -12}, "RampWalker");
    map.Walk(ramp, {3, 0, 0}, 120);
    EXPECT_NEAR(ramp->transform().position().y, 3.0f, 0.05f) << "on the platform at the top";
    EXPECT_GT(ramp->transform().position().x, -4.8f);
}

TEST(MapController, SlidesAlongTheWallAndReportsVelocity) {
    MapRuntime map;
    CharacterController* cc = map.AddWalker({4, 0, -2});
    // One second asks for 3 along both axes: x is stopped by the wall face at 5.5, z runs from -2
    // to 1. The velocity checked below is the motion achieved, so its x is 0 although 3 was asked
    // for.
    map.Walk(cc, {3, 0, 3}, 50);
    Vector3 p = cc->transform().position();
    EXPECT_NEAR(p.x, 5.5f - 0.4f, 0.05f);
    EXPECT_NEAR(p.z, 1.0f, 0.05f) << "the full sideways part of the motion";
    EXPECT_TRUE(cc->collisionFlags() & CollisionFlags::Sides);
    EXPECT_NEAR(cc->velocity().x, 0, 0.05f);
    EXPECT_NEAR(cc->velocity().z, 3, 0.05f);
}

TEST(MapController, FallsIntoTheGapAndLandsOnThePit) {
    MapRuntime map;
    CharacterController* cc = map.AddWalker({0, 0, 9});
    map.Walk(cc, {0, 0, 2}, 50);  // to the middle of the gap
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_LT(cc->transform().position().y, -0.2f);
    // Without horizontal speed the fall goes on straight down, which is why Below is the single
    // flag expected.
    map.Walk(cc, {0, 0, 0}, 60);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_EQ(cc->collisionFlags(), CollisionFlags::Below);
    EXPECT_NEAR(cc->transform().position().y, -4.0f, 0.05f);
}

TEST(MapController, ControllersBlockEachOtherAndIgnoringLetsThemPass) {
    MapRuntime map;
    CharacterController* a = map.AddWalker({-4, 0, -15}, "A");
    CharacterController* b = map.AddWalker({0, 0, -15}, "B");
    // The walk would end at B's own place, so A must stop two radii, 0.8, away.
    map.Walk(a, {4, 0, 0}, 50);
    float gap = b->transform().position().x - a->transform().position().x;
    EXPECT_GE(gap, 0.8f);
    EXPECT_LT(gap, 0.85f);
    Physics::IgnoreCollision(*a, *b);
    // Starting from about -0.8, four more units carry A to about 3.2, past B.
    map.Walk(a, {4, 0, 0}, 50);
    EXPECT_GT(a->transform().position().x, 2.0f);
}

TEST(MapController, OwnHitBoxesDoNotBlockButAnotherCharactersDo) {
    MapRuntime map;
    auto addHitBox = [&](CharacterController* owner) {
        GameObject* box = map.runtime.CreateGameObject("HitBox");
        box->transform().SetParent(&owner->transform(), false);
        box->transform().SetLocalPosition({0, 1.2f, 0});
        box->SetTag("BodyPart");
        // Half the width is 0.5, which reaches 0.1 beyond the capsule on each side.
        box->AddComponent<BoxCollider>()->size = {1.0f, 0.6f, 1.0f};  // wider than the capsule
    };
    CharacterController* a = map.AddWalker({-4, 0, -15}, "A");
    CharacterController* b = map.AddWalker({2, 0, -15}, "B");
    addHitBox(a);
    addHitBox(b);
    map.Walk(a, {4, 0, 0}, 25);
    EXPECT_NEAR(a->transform().position().x, -2, 0.02f) << "walked freely inside its own hit box";
    map.Walk(a, {4, 0, 0}, 50);
    // B's box face is at 1.5 and A's capsule stops 0.4 before it, at 1.1. If A's own box took part
    // in the blocking, A would stop at 1.0.
    EXPECT_NEAR(a->transform().position().x, 2 - 0.5f - 0.4f, 0.05f) << "stopped by B's wider hit box";
}

TEST(MapController, TeleportAndResizeAreFollowed) {
    MapRuntime map;
    CharacterController* cc = map.AddWalker({0, 0, -15});
    map.Walk(cc, {0, 0, 0}, 5);
    // The position is set behind the controller's back, and the next moves must start from here
    // instead of pulling it back to x = 0.
    cc->transform().SetPosition({-8, 0, 0});
    map.Walk(cc, {0, 0, 0}, 5);
    EXPECT_NEAR(cc->transform().position().x, -8, 1e-4f);
    EXPECT_TRUE(cc->isGrounded());
    // Crouch: a shorter capsule fits under a low ceiling the standing one hits.
    GameObject* roof = map.runtime.CreateGameObject("Roof");
    roof->transform().SetPosition({-8, 2.0f, 0});
    // The underside is at 1.9 and the standing capsule's top at 0.92 + 0.9 = 1.82, so a rise of
    // 0.5 hits it.
    roof->AddComponent<BoxCollider>()->size = {4, 0.2f, 4};
    map.Frames(1);
    int flags = cc->Move({0, 0.5f, 0});
    EXPECT_TRUE(flags & CollisionFlags::Above);
    cc->height = 1.0f;
    // The centre moves with the height to keep the bottom at 0.02, as when standing. The top is
    // now 1.02, far enough below the roof for the 0.2 rise.
    cc->center = {0, 0.52f, 0};
    map.Walk(cc, {0, 0, 0}, 10);
    flags = cc->Move({0, 0.2f, 0});
    EXPECT_FALSE(flags & CollisionFlags::Above);
}

}  // namespace
}  // namespace kora::test
