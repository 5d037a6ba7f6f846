/*
 * Checks rays, line and sphere casts and overlap queries against the boxes of SmallWorld, whose
 * faces lie at known coordinates. A table covers single rays, and separate tests cover sorting,
 * duplicates, trigger options, stale handles and refused input. Most queries run without stepping
 * the world first, so they also show that created, moved, disabled and destroyed bodies are seen
 * correctly at once. Output vectors are reused between calls, which relies on each call replacing
 * the old contents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "world_fixture.h"

namespace kora::phys::test {
namespace {

struct RayCase {
    const char* name;
    Vector3 origin;
    Vector3 direction;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
    // A pointer to member, so a row can name a body of SmallWorld and the loop reads its handle
    // with w.*expected.
    BodyId SmallWorld::*expected;  // null: no hit
    float distance;
};

TEST(WorldQueries, RaycastTable) {
    SmallWorld w;
    using Q = QueryTriggerInteraction;
    // Distances come from the box faces. From x = 0 the trigger begins at 2 - 0.5 = 1.5 and the
    // wall at 5 - 0.5 = 4.5. From x = 5, inside the wall, the trigger's far side at 2.5 is 2.5
    // away, the hidden box at -4.5 is 9.5 away and the far wall at 8.5 is 3.5 away.
    const RayCase cases[] = {
        {"trigger first by default",
         {0, 1, 0},
         {1, 0, 0},
         100,
         kDefaultRaycastLayers,
         Q::UseGlobal,
         &SmallWorld::trigger,
         1.5f},
        {"trigger ignored by option",
         {0, 1, 0},
         {1, 0, 0},
         100,
         kDefaultRaycastLayers,
         Q::Ignore,
         &SmallWorld::wall,
         4.5f},
        {"unnormalised direction",
         {0, 1, 0},
         {7, 0, 0},
         100,
         kDefaultRaycastLayers,
         Q::Ignore,
         &SmallWorld::wall,
         4.5f},
        {"too short", {0, 1, 0}, {1, 0, 0}, 1.0f, kDefaultRaycastLayers, Q::Collide, nullptr, 0},
        {"miss upwards", {0, 1, 0}, {0, 1, 0}, 100, kAllLayers, Q::Collide, nullptr, 0},
        {"floor below",
         {0, 1, 0},
         {0, -1, 0},
         100,
         kDefaultRaycastLayers,
         Q::Collide,
         &SmallWorld::floor,
         1.0f},
        {"mask out", {0, 1, 0}, {1, 0, 0}, 100, 1 << 8, Q::Collide, nullptr, 0},
        {"mask in", {0, 1, 0}, {0, 0, 1}, 100, 1 << 8, Q::Collide, &SmallWorld::enemy, 5.5f},
        {"layer not in mask", {0, 1, 0}, {0, 0, 1}, 100, 1 << 0, Q::Collide, nullptr, 0},
        {"ignore raycast skipped by default",
         {0, 1, 0},
         {-1, 0, 0},
         100,
         kDefaultRaycastLayers,
         Q::Collide,
         nullptr,
         0},
        {"ignore raycast with everything",
         {0, 1, 0},
         {-1, 0, 0},
         100,
         kAllLayers,
         Q::Collide,
         &SmallWorld::hidden,
         4.5f},
        {"start inside the wall skips it",
         {5, 1, 0},
         {-1, 0, 0},
         100,
         kAllLayers,
         Q::Collide,
         &SmallWorld::trigger,
         2.5f},
        {"start inside the wall, triggers ignored",
         {5, 1, 0},
         {-1, 0, 0},
         100,
         kAllLayers,
         Q::Ignore,
         &SmallWorld::hidden,
         9.5f},
        {"start inside the wall towards the far wall",
         {5, 1, 0},
         {1, 0, 0},
         100,
         kAllLayers,
         Q::Collide,
         &SmallWorld::farWall,
         3.5f},
        {"zero direction", {0, 1, 0}, {0, 0, 0}, 100, kAllLayers, Q::Collide, nullptr, 0},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        QueryHit hit;
        bool got = w.world.Raycast(c.origin, c.direction, c.maxDistance, hit, c.mask, c.triggers);
        // Stops here on a mismatch, since a row without an expected body has a null member pointer
        // that must not be followed.
        ASSERT_EQ(got, c.expected != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.body, w.*c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 0.02f);
        // The direction is normalised because distances are in world units, not multiples of its
        // length: {7, 0, 0} still hits at 4.5.
        Vector3 expectedPoint = c.origin + c.direction.normalized() * c.distance;
        EXPECT_NEAR(Vector3::Distance(hit.point, expectedPoint), 0, 0.02f);
        EXPECT_LT(Vector3::Dot(hit.normal, c.direction.normalized()), -0.99f) << "faces the ray";
    }
}

TEST(WorldQueries, GlobalTriggerSettingAndLinecast) {
    SmallWorld w;
    QueryHit hit;
    // Affects queries that leave the trigger option at its default. An explicit Collide still
    // finds the trigger, as the second ray shows.
    w.world.queriesHitTriggers = false;
    ASSERT_TRUE(w.world.Raycast({0, 1, 0}, {1, 0, 0}, 100, hit));
    EXPECT_EQ(hit.body, w.wall);
    ASSERT_TRUE(
        w.world.Raycast({0, 1, 0}, {1, 0, 0}, 100, hit, kAllLayers, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.body, w.trigger);

    EXPECT_FALSE(
        w.world.Linecast({0, 1, 0}, {1.4f, 1, 0}, hit, kAllLayers, QueryTriggerInteraction::Collide));
    // The first line ends at 1.4, just short of the trigger at 1.5. This one passes through the
    // trigger, which the global setting still hides, and ends 0.1 inside the wall.
    ASSERT_TRUE(w.world.Linecast({0, 1, 0}, {4.6f, 1, 0}, hit));
    EXPECT_EQ(hit.body, w.wall);
    EXPECT_NEAR(hit.point.x, 4.5f, 0.02f);
}

TEST(WorldQueries, RaycastAllIsSortedAndListsEachColliderOnce) {
    SmallWorld w;
    auto mesh = CubeMesh(0.5f);
    BodyDesc d;
    d.shape = ShapeDesc::Mesh(mesh);
    // The cube spans x from 6.5 to 7.5, between the two walls. It is created after the far wall,
    // so creation order would give the wrong sequence.
    d.position = {7, 1, 0};
    BodyId meshBox = w.world.CreateBody(d);
    ASSERT_TRUE(meshBox.valid());

    std::vector<QueryHit> hits;
    // The ray meets the cube's face at its centre, on the diagonal shared by two triangles, and
    // the cube must still be listed once.
    ASSERT_EQ(
        w.world.RaycastAll({0, 1, 0}, {1, 0, 0}, 100, hits, kAllLayers, QueryTriggerInteraction::Collide), 4);
    EXPECT_EQ(hits[0].body, w.trigger);
    EXPECT_EQ(hits[1].body, w.wall);
    EXPECT_EQ(hits[2].body, meshBox);
    EXPECT_EQ(hits[3].body, w.farWall);
    EXPECT_NEAR(hits[2].distance, 6.5f, 0.02f);
    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_LE(hits[i - 1].distance, hits[i].distance);

    // From inside the mesh box: its inner faces are back faces, so it is not reported.
    ASSERT_EQ(w.world.RaycastAll({7, 1, 0}, {1, 0, 0}, 100, hits, kAllLayers), 1);
    // The vector held four hits before this call. Had they been kept, the trigger would still be
    // first.
    EXPECT_EQ(hits[0].body, w.farWall);
    EXPECT_EQ(w.world.RaycastAll({0, 1, 0}, {0, 1, 0}, 100, hits), 0);
}

TEST(WorldQueries, SphereCastCatchesAWallEdgeThatARayMisses) {
    SmallWorld w;
    QueryHit hit;
    // The wall spans z in [-5, 5]; 0.3 beyond its edge a ray passes, a sphere of radius 0.5 does not.
    EXPECT_FALSE(
        w.world.Raycast({0, 1, 5.3f}, {1, 0, 0}, 100, hit, kAllLayers, QueryTriggerInteraction::Ignore));
    // The reported distance is how far the centre travels, while the hit point lies on the wall's
    // edge.
    ASSERT_TRUE(w.world.SphereCast({0, 1, 5.3f}, 0.5f, {1, 0, 0}, 100, hit, kAllLayers,
                                   QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.body, w.wall);
    EXPECT_NEAR(hit.distance, 4.1f, 0.03f);  // centre stops 0.4 before the edge: 0.3^2 + 0.4^2 = 0.5^2
    EXPECT_NEAR(hit.point.x, 4.5f, 0.03f);
    EXPECT_NEAR(hit.point.z, 5.0f, 0.03f);
    // The normal runs from the edge to the sphere's centre: (-0.4, 0.3) divided by the radius 0.5
    // gives (-0.8, 0.6).
    EXPECT_NEAR(hit.normal.x, -0.8f, 0.05f);
    EXPECT_NEAR(hit.normal.z, 0.6f, 0.05f);
    // Too far from the edge: nothing.
    EXPECT_FALSE(w.world.SphereCast({0, 1, 5.6f}, 0.5f, {1, 0, 0}, 100, hit, kAllLayers,
                                    QueryTriggerInteraction::Ignore));
    // A sphere starting inside a collider does not report it.
    ASSERT_TRUE(w.world.SphereCast({5, 1, 0}, 0.2f, {1, 0, 0}, 100, hit, kAllLayers,
                                   QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.body, w.farWall);
}

TEST(WorldQueries, OverlapSphereReportsEachColliderOnce) {
    SmallWorld w;
    BodyDesc d;
    d.shape = ShapeDesc::Mesh(CubeMesh(0.5f));
    // The cube spans x from 3 to 4 and stands on the floor. The wall and the trigger are each 1.0
    // from the query centre, within the radius of 1.2, and the far wall is 5 away.
    d.position = {3.5f, 0.5f, 0};
    BodyId meshBox = w.world.CreateBody(d);
    std::vector<BodyId> found;
    // Touches the floor, the wall, the trigger and many triangles of the mesh box.
    w.world.OverlapSphere({3.5f, 0.5f, 0}, 1.2f, found, kAllLayers, QueryTriggerInteraction::Collide);
    // Counts instead of searching, so a body listed twice shows up as 2.
    auto has = [&](BodyId id) { return std::count(found.begin(), found.end(), id); };
    EXPECT_EQ(found.size(), 4u);
    EXPECT_EQ(has(w.floor), 1);
    EXPECT_EQ(has(w.wall), 1);
    EXPECT_EQ(has(w.trigger), 1);
    EXPECT_EQ(has(meshBox), 1);

    w.world.OverlapSphere({3.5f, 0.5f, 0}, 1.2f, found, kAllLayers, QueryTriggerInteraction::Ignore);
    EXPECT_EQ(has(w.trigger), 0);
    EXPECT_EQ(found.size(), 3u);
    // Only layer 8 is asked for, and the enemy on it is more than 5 units away.
    w.world.OverlapSphere({3.5f, 0.5f, 0}, 1.2f, found, 1 << 8);
    EXPECT_TRUE(found.empty());
    w.world.OverlapSphere({0, 10, 0}, 1.0f, found);
    EXPECT_TRUE(found.empty());
}

TEST(WorldQueries, DisabledAndDestroyedBodiesAreNotFound) {
    SmallWorld w;
    QueryHit hit;
    // With the trigger disabled, the same ray that would stop at 1.5 goes on to the wall.
    w.world.SetEnabled(w.trigger, false);
    ASSERT_TRUE(
        w.world.Raycast({0, 1, 0}, {1, 0, 0}, 100, hit, kAllLayers, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.body, w.wall);
    w.world.DestroyBody(w.wall);
    EXPECT_FALSE(w.world.Alive(w.wall));
    ASSERT_TRUE(w.world.Raycast({0, 1, 0}, {1, 0, 0}, 100, hit));
    EXPECT_EQ(hit.body, w.farWall);
    // A new body reusing the slot does not answer to the old handle.
    BodyId reuse = AddBox(w.world, {5, 2, 0}, {1, 4, 10});
    // The slot index is the same but the handles differ, so comparing indices alone would confuse
    // the new wall with the destroyed one.
    EXPECT_EQ(reuse.index, w.wall.index);
    EXPECT_NE(reuse, w.wall);
    EXPECT_FALSE(w.world.Alive(w.wall));
}

TEST(WorldQueries, MovedStaticBodiesAreQueriedWhereTheyAre) {
    SmallWorld w;
    // The near face moves from 4.5 to 2.5. No step runs before the ray, so the new pose must reach
    // the query structures at once.
    w.world.SetPose(w.wall, {3, 2, 0}, Quaternion::identity);
    QueryHit hit;
    ASSERT_TRUE(w.world.Raycast({0, 1, 0}, {1, 0, 0}, 100, hit, kAllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.body, w.wall);
    EXPECT_NEAR(hit.distance, 2.5f, 0.02f);
}

TEST(WorldQueries, BrokenMeshIsRejected) {
    World world;
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}};
    // Index 2 is out of range, as there are only vertices 0 and 1.
    mesh->indices = {0, 1, 2};
    BodyDesc d;
    d.shape = ShapeDesc::Mesh(mesh);
    EXPECT_FALSE(world.CreateBody(d).valid());
    // The indices are in range now, but two of them do not make a triangle. The descriptor shares
    // this mesh, so it sees the change.
    mesh->indices = {0, 1};
    EXPECT_FALSE(world.CreateBody(d).valid());
    // The mesh itself is valid here, which leaves the dynamic kind as the reason for the refusal.
    d.shape = ShapeDesc::Mesh(CubeMesh(1));
    d.kind = BodyKind::Dynamic;
    EXPECT_FALSE(world.CreateBody(d).valid()) << "meshes are static only";
    // A refused creation must not leave a body behind.
    EXPECT_EQ(world.bodyCount(), 0u);
}

TEST(WorldQueries, NonFiniteInputIsRefusedWithoutHarm) {
    SmallWorld w;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    BodyDesc d;
    d.position = {nan, 0, 0};
    EXPECT_FALSE(w.world.CreateBody(d).valid());
    // Both poses must be refused, the first for its infinite height and the second for a zero
    // quaternion, which is no rotation. The last ray of the test confirms that the wall has not
    // moved.
    w.world.SetPose(w.wall, {0, inf, 0}, Quaternion::identity);
    w.world.SetPose(w.wall, {5, 2, 0}, Quaternion(0, 0, 0, 0));
    BodyId box = AddBox(w.world, {0, 3, -5}, {1, 1, 1}, 0, false, BodyKind::Dynamic);
    // A NaN velocity or infinite impulse that got through would spread into the position during
    // the step below.
    w.world.SetVelocity(box, {nan, 0, 0});
    w.world.AddForce(box, {0, inf, 0}, ForceMode::Impulse);
    w.world.Step(0.02f);
    EXPECT_TRUE(std::isfinite(w.world.Position(box).x));
    QueryHit hit;
    // A bad origin, direction, radius or centre counts as finding nothing.
    EXPECT_FALSE(w.world.Raycast({nan, 1, 0}, {1, 0, 0}, 100, hit));
    EXPECT_FALSE(w.world.Raycast({0, 1, 0}, {inf, 0, 0}, 100, hit));
    EXPECT_FALSE(w.world.SphereCast({0, 1, 0}, nan, {1, 0, 0}, 100, hit));
    std::vector<BodyId> found;
    EXPECT_EQ(w.world.OverlapSphere({0, nan, 0}, 1, found), 0);
    // Infinite length is fine: the ray is capped, the wall is still where it was.
    ASSERT_TRUE(w.world.Raycast({0, 1, 0}, {1, 0, 0}, inf, hit, kAllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.body, w.wall);
    EXPECT_NEAR(hit.distance, 4.5f, 0.02f);
}

}  // namespace
}  // namespace kora::phys::test
