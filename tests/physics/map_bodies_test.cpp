/*
 * Checks rigid bodies on the loaded test map through their game objects: one that falls and is
 * pushed, one that strikes a wall, and one that is moved by its transform. Changes are made on
 * components, then frames are run, and the results are read back from transforms, probes or
 * raycasts. A frame is 1/50 of a second.
 */
#include <gtest/gtest.h>

#include "map_fixture.h"

namespace kora::test {
namespace {

TEST(MapBodies, DroppedBoxRestsAndAnImpulseMovesIt) {
    MapRuntime map;
    GameObject* box = map.runtime.CreateGameObject("Box");
    box->transform().SetPosition({0, 4, -15});
    // The tilt makes the box tumble, so it has to find a face to rest on.
    box->transform().SetRotation(Quaternion::Euler(20, 30, 10));
    box->AddComponent<BoxCollider>();
    auto* rb = box->AddComponent<Rigidbody>();
    map.Frames(200);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);
    Transform& t = box->transform();
    // One of the three axes is vertical when a face lies flat, whichever face it is; balanced on
    // an edge the largest value would be about 0.71.
    float flat =
        Mathf::Max(Mathf::Abs(t.up().y), Mathf::Max(Mathf::Abs(t.right().y), Mathf::Abs(t.forward().y)));
    EXPECT_GT(flat, 0.99f) << "resting on a face";

    rb->AddForce({0, 0, 5}, ForceMode::VelocityChange);
    map.Frames(20);
    EXPECT_GT(box->transform().position().z, -14.5f);
}

TEST(MapBodies, ProjectileHitsAWallAndBothSidesHearTheContact) {
    MapRuntime map;
    auto* wallProbe = map.Find("Geometry/Wall")->AddComponent<PhysicsProbe>();
    GameObject* shot = map.runtime.CreateGameObject("Shot");
    shot->transform().SetPosition({0, 1, 0});
    shot->AddComponent<SphereCollider>()->radius = 0.05f;
    auto* rb = shot->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->mass = 0.02f;
    // This is 1.2 per frame, so the ball would be at 4.8 and then 6.0, on either side of the wall
    // face at 5.5.
    rb->SetVelocity({60, 0, 0});
    auto* shotProbe = shot->AddComponent<PhysicsProbe>();
    map.Frames(20);
    // The exact strings also rule out a second message for the same hit.
    ASSERT_EQ(shotProbe->Joined(), "hit:Wall");
    ASSERT_EQ(wallProbe->Joined(), "hit:Shot");
    const Collision& c = shotProbe->collisions[0];
    ASSERT_GT(c.contactCount, 0);
    EXPECT_NEAR(c.GetContact(0).point.x, 5.5f, 0.1f);
    EXPECT_LT(c.GetContact(0).normal.x, -0.9f) << "out of the wall, towards the shot";
    EXPECT_NEAR(c.relativeVelocity.x, 60, 1);
    EXPECT_EQ(c.GetContact(0).thisCollider.get(), shot->GetComponent<SphereCollider>());
    // Each side gets the normal pointing towards itself, so the wall's has the opposite sign.
    EXPECT_GT(wallProbe->collisions[0].GetContact(0).normal.x, 0.9f);
    EXPECT_LT(shot->transform().position().x, 5.5f);
}

TEST(MapBodies, KinematicBodiesFollowTheirTransform) {
    MapRuntime map;
    GameObject* door = map.runtime.CreateGameObject("Door");
    door->transform().SetPosition({0, 1, -15});
    door->AddComponent<BoxCollider>();
    auto* rb = door->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    map.Frames(10);
    EXPECT_NEAR(door->transform().position().y, 1, 1e-5f) << "no gravity";
    door->transform().SetPosition({3, 1, -15});
    // The body takes up the new transform during a frame, so one must run before the raycast.
    map.Frames(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, -15}, Vector3::right, hit));
    EXPECT_EQ(hit.gameObject(), door);
    EXPECT_NEAR(hit.distance, 2.5f, 0.02f);
    rb->isKinematic = false;
    map.Frames(60);
    EXPECT_NEAR(door->transform().position().y, 0.5f, 0.03f) << "falls once dynamic";
}

}  // namespace
}  // namespace kora::test
