/*
 * Asks the physics world questions about the test map: rays, overlaps, layer filters and the
 * triangles of its static geometry. The static Physics calls carry no runtime argument and act on
 * the one whose scope is current, which matters as soon as two are alive. Objects changed during a
 * frame are seen by queries after the next tick or an explicit sync, so the cases run frames or
 * sync before they ask.
 */
#include <gtest/gtest.h>

#include "map_fixture.h"
#include "platform/physics/static_geometry.h"

namespace kora::test {
namespace {

TEST(MapQueries, HitsGiveColliderObjectRootSurfaceAndBody) {
    MapRuntime map;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Floor");
    EXPECT_EQ(hit.collider()->surface, "Concrete");
    EXPECT_EQ(hit.root()->gameObject().name(), "Geometry");
    // Static map geometry has no rigidbody, unlike the crate below.
    EXPECT_EQ(hit.rigidbody(), nullptr);
    EXPECT_NEAR(hit.distance, 5, 0.02f);

    ASSERT_TRUE(Physics::Raycast({0, 5, 11}, Vector3::down, hit)) << "the gap falls to the pit";
    EXPECT_EQ(hit.gameObject()->name(), "PitBottom");

    map.Frames(50);  // the loose crate settles
    ASSERT_TRUE(Physics::Raycast({-3, 5, 6}, Vector3::down, hit));
    EXPECT_EQ(hit.gameObject()->name(), "CrateLoose");
    ASSERT_NE(hit.rigidbody(), nullptr);
    // For a collider with a body, the hit's transform is that of the body.
    EXPECT_EQ(hit.transform(), &hit.rigidbody()->transform());

    ASSERT_TRUE(Physics::Raycast({-12, 0.5f, -5}, Vector3::forward, hit));
    EXPECT_EQ(hit.collider()->surface, "Metal") << "mesh barrier";
    EXPECT_NEAR(hit.distance, 3, 0.02f);

    ASSERT_TRUE(Physics::Raycast(Ray({-8, 5, -12}, Vector3::down), hit));
    EXPECT_EQ(hit.gameObject()->name(), "Ramp");
    // The normal of a 30 degree ramp leans 30 degrees from up, and its negative x shows which way
    // the ramp climbs.
    EXPECT_NEAR(Vector3::Angle(hit.normal, Vector3::up), 30, 0.5f);
    EXPECT_LT(hit.normal.x, 0) << "rises towards +x";
}

TEST(MapQueries, LayerChangesAndTriggersAtRunTime) {
    MapRuntime map;
    GameObject* wall = map.Find("Geometry/Wall");
    ASSERT_NE(wall, nullptr);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::right, hit));
    EXPECT_EQ(hit.gameObject(), wall);
    wall->SetLayer(LayerMask::NameToLayer("Ignore Raycast"));
    Physics::SyncTransforms();  // queries otherwise see changes made in this frame from the next one
    // The default mask leaves out the wall's new layer, so the ray passes through to the wall
    // behind it. The call with AllLayers still finds the first one.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::right, hit));
    EXPECT_EQ(hit.gameObject()->name(), "WallEast");
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::right, hit, 100, Physics::AllLayers));
    EXPECT_EQ(hit.gameObject(), wall);

    // The ladder volume is a trigger: hit by default, not when triggers are ignored.
    ASSERT_TRUE(Physics::Raycast({8, 2, -6}, Vector3::right, hit));
    EXPECT_TRUE(hit.collider()->isTrigger);
    EXPECT_TRUE(hit.gameObject()->CompareTag("Ladder"));
    // The same ray as before now goes through the ladder volume to the solid wall behind.
    ASSERT_TRUE(Physics::Raycast({8, 2, -6}, Vector3::right, hit, 100, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject()->name(), "LadderWall");

    auto crates = Physics::OverlapSphere({-6, 1, 5}, 1.2f);
    // The sphere reaches down to y = -0.2 and so into the floor; counting by surface keeps just
    // the crates.
    int wood = 0;
    for (Collider* c : crates)
        wood += c->surface == "Wood";
    EXPECT_EQ(wood, 3);
    EXPECT_EQ(Physics::RaycastAll({-6, 5, 5}, Vector3::down).size(), 2u) << "crate 3 and the floor";
}

TEST(MapQueries, TwoRuntimesNeverSeeEachOthersBodies) {
    // Both runtimes live at once, each holding its own scope. b is created later and destroyed
    // first, so the scopes nest properly.
    auto a = std::make_unique<MapRuntime>("a");
    GameObject* extra = a->runtime.CreateGameObject("Extra");
    extra->transform().SetPosition({0, 1, 3});
    extra->AddComponent<BoxCollider>();
    GameObject* crateA = a->Find("CrateLoose");
    a->Frames(20);
    crateA->GetComponent<Rigidbody>()->AddForce({0, 0, -200}, ForceMode::Impulse);
    a->Frames(20);
    // Taken as a value now, since the check on it comes after b has run.
    Vector3 movedA = crateA->transform().position();

    MapRuntime b("b");
    b.Frames(40);
    RaycastHit hit;
    // With b's scope current, the ray must miss the extra box that stands in its way in a.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::forward, hit));
    EXPECT_NE(hit.gameObject()->name(), "Extra");
    EXPECT_NEAR(b.Find("CrateLoose")->transform().position().z, 6, 0.05f);
    {
        // Makes a current again for this block, so the same ray now finds the box.
        Runtime::Scope back(a->runtime);
        ASSERT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::forward, hit));
        EXPECT_EQ(hit.gameObject(), extra);
        EXPECT_LT(movedA.z, 5.5f);
    }
}

TEST(MapQueries, StaticGeometryOfTheSceneForNavigation) {
    MapRuntime map;
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    phys::CollectStaticGeometry(map.runtime.scenes().activeScene(), vertices, indices);
    // 19 static boxes and the mesh barrier (12 triangles each); not the ladder trigger, not the loose crate.
    EXPECT_EQ(indices.size(), 20u * 36u);
    std::vector<Vector3> all;
    std::vector<int> allIndices;
    // Collecting from the whole runtime must give as many indices as its active scene alone, with
    // nothing added or counted twice.
    phys::CollectStaticGeometry(map.runtime, all, allIndices);
    EXPECT_EQ(allIndices.size(), indices.size());
}

TEST(MapQueries, SceneSettingsSetGravityAndLayerPairs) {
    MapRuntime map;
    EXPECT_NEAR(Physics::gravity().y, -9.81f, 1e-5f);
    Physics::IgnoreLayerCollision(0, 9);
    // The pair is set as (0, 9) and read as (9, 0), so the order of the layers must not matter.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 0));
    Physics::IgnoreLayerCollision(0, 9, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 0));
}

}  // namespace
}  // namespace kora::test
