/*
 * Builds navmeshes from small hand-made geometry and queries them directly, without a runtime or a
 * scene. Geometry and settings go through the builder, the bytes it returns go through the loader,
 * and the loaded mesh then answers sample and path queries. Make runs both steps for the tests
 * that expect a usable mesh. Other tests give damaged geometry, settings or bytes to the same
 * steps and expect a refusal. The key test builds nothing and only compares the keys of nearly
 * equal inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/nav/nav_mesh_key.h"
#include "test_maps.h"

namespace kora::nav {
namespace {

using Outcome = NavBuildResult::Outcome;

// Failures here are recorded but do not stop the test, because GoogleTest's fatal ASSERT macros
// need a function that returns void. Callers therefore assert that the returned mesh is not null
// before they use it.
std::unique_ptr<NavMeshData> Make(const NavGeometry& g, const NavBuildSettings& s = {}) {
    NavBuildResult r = NavMeshBuilder::Build(g, s);
    EXPECT_TRUE(r.built()) << r.error;
    std::string error;
    auto mesh = NavMeshData::Load(r.data, error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

// Adds up the straight 3D distances between neighbouring corners. Starting at 1 makes an empty or
// single-corner path come out as 0.
float PathLength(const NavMeshPath& p) {
    float total = 0;
    for (size_t i = 1; i < p.corners.size(); ++i)
        total += Vector3::Distance(p.corners[i - 1], p.corners[i]);
    return total;
}

TEST(NavGeometry, BoxFacesPointOutward) {
    NavGeometry g;
    Vector3 center{1, 2, 3};
    g.AddBox(center, {2, 4, 6});
    // Six faces of two triangles with three indices each give 36.
    ASSERT_EQ(g.indices.size(), 36u);
    for (size_t t = 0; t < g.indices.size(); t += 3) {
        Vector3 a = g.vertices[g.indices[t]], b = g.vertices[g.indices[t + 1]],
                c = g.vertices[g.indices[t + 2]];
        // The cross product of two edges gives the normal set by the winding. A box is convex, so
        // the vector from its centre to a triangle's centroid points outward, and a positive dot
        // product means the normal does too. The +x face, for instance, lies at x = 2, one unit
        // beyond the centre's x = 1.
        Vector3 n = Vector3::Cross(b - a, c - a);
        EXPECT_GT(Vector3::Dot(n, (a + b + c) / 3.0f - center), 0.0f) << "triangle " << t / 3;
    }
}

TEST(NavMeshBuild, SamplePositionSnapsToTheFloor) {
    auto mesh = Make(test::OpenFloor());
    ASSERT_TRUE(mesh);
    EXPECT_GT(mesh->polygonCount(), 0);
    // The first point is 1.5 above the floor, so a reach of 2 finds it and a reach of 1 does not.
    // The far point at x = 30 is about 20.5 from the eroded edge, out of reach at 5 and within
    // reach at 100.
    struct Case {
        Vector3 point;
        float maxDistance;
        int mask;
        bool hit;
    } cases[] = {
        {{3, 1.5f, 2}, 2.0f, 1, true},    // above the floor
        {{3, 1.5f, 2}, 1.0f, 1, false},   // floor farther than allowed
        {{3, 1.5f, 2}, 2.0f, -1, true},   // all areas
        {{3, 1.5f, 2}, 2.0f, 0, false},   // no area admitted
        {{3, 1.5f, 2}, 2.0f, 2, false},   // only an area the map does not have
        {{3, -0.5f, 2}, 1.0f, 1, true},   // just below the surface
        {{30, 0, 0}, 5.0f, 1, false},     // far off the side
        {{30, 0, 0}, 100.0f, 1, true},    // reaches the edge from afar
        {{3, 1.5f, 2}, -1.0f, 1, false},  // negative reach
        {{std::numeric_limits<float>::quiet_NaN(), 0, 0}, 5.0f, 1, false},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a miss cannot pass or fail on values left by the
        // previous case.
        NavMeshHit hit;
        bool found = mesh->SamplePosition(c.point, c.maxDistance, c.mask, hit);
        EXPECT_EQ(found, c.hit) << c.point.x << "," << c.point.y << "," << c.point.z << " d=" << c.maxDistance
                                << " mask=" << c.mask;
        EXPECT_EQ(hit.hit, found);
        // After a miss only the hit flag is checked; the other fields are given no expected value.
        if (!found) continue;
        EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
        EXPECT_LE(hit.distance, c.maxDistance);
        // The reported distance is the full 3D one, height included, not just the horizontal
        // offset.
        EXPECT_NEAR(hit.distance, Vector3::Distance(c.point, hit.position), 1e-4f);
        EXPECT_EQ(hit.mask, 1);
    }
    NavMeshHit above;
    ASSERT_TRUE(mesh->SamplePosition({3, 1.5f, 2}, 2.0f, 1, above));
    // Straight above open floor the nearest point is directly below, so x and z stay put and the
    // distance is the height of 1.5. The looser tolerance on height allows for a mesh surface that
    // only approximates the floor.
    EXPECT_NEAR(above.position.x, 3.0f, 0.05f);
    EXPECT_NEAR(above.position.z, 2.0f, 0.05f);
    EXPECT_NEAR(above.distance, 1.5f, 0.15f);
    NavMeshHit edge;
    ASSERT_TRUE(mesh->SamplePosition({30, 0, 0}, 100.0f, 1, edge));
    EXPECT_NEAR(edge.position.x, 10.0f - 0.5f, 0.3f);  // the edge, eroded by the agent radius
}

TEST(NavMeshBuild, PathGoesAroundTheWall) {
    auto mesh = Make(test::FloorWithWall());
    ASSERT_TRUE(mesh);
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, -1, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // Two corners would be a straight line through the wall, so a detour needs at least one more
    // between start and goal.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(Vector3::Distance(path.corners.front(), {-5, 0, 0}), 0.0f, 0.2f);
    EXPECT_NEAR(Vector3::Distance(path.corners.back(), {5, 0, 0}), 0.0f, 0.2f);
    // Round one end of the wall: at least 2 * sqrt(5^2 + 6^2).
    EXPECT_GT(PathLength(path), 2 * std::sqrt(25.0f + 36.0f) - 0.1f);
    // Corner positions alone do not show that the path avoids the wall, so this finds where each
    // segment crosses the wall's plane.
    for (size_t i = 1; i < path.corners.size(); ++i) {
        Vector3 a = path.corners[i - 1], b = path.corners[i];
        // Segments that stay on one side are skipped. This also keeps the division below from
        // having a zero divisor, since ends on different sides have different x.
        if ((a.x < 0) == (b.x < 0)) continue;
        // Fraction of the segment at which x reaches 0: from x = -2 to x = 3 it is -2 / -5 = 0.4,
        // and z is then interpolated by the same fraction.
        float t = a.x / (a.x - b.x);
        float z = a.z + (b.z - a.z) * t;
        // The wall ends at z = 6 and z = -6. Asking for 6.4 rather than 6 checks that the agent's
        // radius is kept clear of the wall's end as well.
        EXPECT_GT(std::fabs(z), 6.0f + 0.4f) << "segment " << i << " crosses x = 0 through the wall";
    }
}

TEST(NavMeshBuild, PathStatusTable) {
    auto gap = Make(test::TwoFloorsWithGap());
    ASSERT_TRUE(gap);
    NavMeshPath path;
    // A partial path still returns true; only the status tells the caller that the goal was not
    // reached.
    EXPECT_TRUE(gap->CalculatePath({-5, 0, 0}, {5, 0, 0}, -1, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ASSERT_FALSE(path.corners.empty());
    // The left floor ends at x = -1 and is eroded by the agent radius, so the last corner should
    // fall a little short of that edge.
    EXPECT_LT(path.corners.back().x, -0.9f) << "a partial path ends on the reachable side";
    EXPECT_GT(path.corners.back().x, -2.0f) << "at the point nearest the goal";

    // The path object still holds the partial result from above, so these checks also prove that a
    // failed query clears old corners and resets the status.
    EXPECT_FALSE(gap->CalculatePath({-5, 0, 0}, {5, 40, 0}, -1, path)) << "goal far above the mesh";
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
    EXPECT_FALSE(gap->CalculatePath({-50, 0, 0}, {-5, 0, 0}, -1, path)) << "start off the mesh";
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_FALSE(gap->CalculatePath({-5, 0, 0}, {-3, 0, 0}, 0, path)) << "no area admitted";
    EXPECT_TRUE(gap->CalculatePath({-5, 0, -2}, {-3, 0, 2}, 1, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
}

TEST(NavMeshBuild, LongPathsAreComplete) {
    auto mesh = Make(test::LongSlalom());
    ASSERT_TRUE(mesh);
    // Guards the test itself: with fewer polygons the path below would no longer exercise the long
    // case.
    ASSERT_GT(mesh->polygonCount(), 256) << "the path crosses more polygons than an agent corridor holds";
    NavMeshPath path;
    // The crates stand from x = -140 to x = 139, so start and goal lie beyond both ends of the row
    // and the path has to pass all 94.
    ASSERT_TRUE(mesh->CalculatePath({-145, 0, 0}, {145, 0, 0}, -1, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(path.corners.back().x, 145.0f, 0.1f);
    EXPECT_GT(path.corners.size(), 100u) << "weaves between the crates";
}

// The agent's climb and slope limits decide what is reachable.
TEST(NavMeshBuild, ClimbAndSlopeLimits) {
    // Each goal's height matches the top of its platform, so the goal can be found on the mesh and
    // only the link to it is in question. The ramp platforms are about 2.31 high at 30 degrees and
    // 6.93 at 60.
    struct Case {
        const char* name;
        NavGeometry geometry;
        Vector3 goal;
        NavMeshPathStatus status;
    } cases[] = {
        {"0.3 step, 0.4 climb", test::FloorAndStep(0.3f), {5, 0.3f, 0}, NavMeshPathStatus::PathComplete},
        {"0.6 step, 0.4 climb", test::FloorAndStep(0.6f), {5, 0.6f, 0}, NavMeshPathStatus::PathPartial},
        {"30 degree ramp",
         test::FloorRampPlatform(30),
         {8, 4 * std::tan(30 * Mathf::Deg2Rad), 0},
         NavMeshPathStatus::PathComplete},
        {"60 degree ramp",
         test::FloorRampPlatform(60),
         {8, 4 * std::tan(60 * Mathf::Deg2Rad), 0},
         NavMeshPathStatus::PathPartial},
    };
    for (const Case& c : cases) {
        auto mesh = Make(c.geometry);
        ASSERT_TRUE(mesh) << c.name;
        NavMeshPath path;
        // True is expected for the unreachable platforms too, because those queries end in a
        // partial path.
        EXPECT_TRUE(mesh->CalculatePath({-5, 0, 0}, c.goal, -1, path)) << c.name;
        EXPECT_EQ(path.status, c.status) << c.name;
    }
}

TEST(NavMeshBuild, BadInputIsReportedNotBuilt) {
    NavGeometry floor = test::OpenFloor();
    // Each damaged geometry is a copy of the valid floor with one thing changed, so a refusal can
    // be put down to that change.
    NavGeometry oddIndices = floor;
    oddIndices.indices.pop_back();
    NavGeometry badIndex = floor;
    // Equal to the vertex count, this is the smallest index that is out of range.
    badIndex.indices[4] = static_cast<int>(floor.vertices.size());
    NavGeometry negativeIndex = floor;
    negativeIndex.indices[0] = -1;
    NavGeometry nanVertex = floor;
    nanVertex.vertices[2].y = std::numeric_limits<float>::quiet_NaN();
    NavGeometry wallOnly;
    // All four corners have z = 0, so the quad stands upright and offers nothing to walk on. The
    // input is valid, which is why its outcome differs from Failed.
    wallOnly.AddQuad({0, 0, 0}, {0, 3, 0}, {5, 3, 0}, {5, 0, 0});
    NavGeometry farApart = floor;
    // The two shapes are tiny, but the bounds around both stretch about a million metres along x,
    // and the grid has to cover that.
    farApart.AddBox({1.0e6f, 0, 0}, {1, 1, 1});
    NavBuildSettings badRadius;
    badRadius.agentRadius = -1;
    NavBuildSettings badSlope;
    badSlope.agentMaxSlope = 90;

    struct Case {
        const char* name;
        NavGeometry geometry;
        NavBuildSettings settings;
        Outcome outcome;
    } cases[] = {
        {"empty", NavGeometry{}, {}, Outcome::NoGeometry},
        {"index count not a multiple of 3", oddIndices, {}, Outcome::Failed},
        {"index past the vertices", badIndex, {}, Outcome::Failed},
        {"negative index", negativeIndex, {}, Outcome::Failed},
        {"NaN vertex", nanVertex, {}, Outcome::Failed},
        {"only a wall", wallOnly, {}, Outcome::NoWalkableSurface},
        {"grid too large", farApart, {}, Outcome::Failed},
        {"negative radius", floor, badRadius, Outcome::Failed},
        {"vertical slope limit", floor, badSlope, Outcome::Failed},
    };
    for (const Case& c : cases) {
        NavBuildResult r = NavMeshBuilder::Build(c.geometry, c.settings);
        EXPECT_EQ(r.outcome, c.outcome) << c.name << ": " << r.error;
        // An error text is expected for every outcome short of a built mesh, including the ones
        // for empty or unwalkable input.
        EXPECT_FALSE(r.error.empty()) << c.name;
        EXPECT_TRUE(r.data.empty()) << c.name;
    }
}

TEST(NavMeshData, RefusesDamagedTileData) {
    NavBuildResult r = NavMeshBuilder::Build(test::OpenFloor(), {});
    ASSERT_TRUE(r.built());
    std::string error;
    // The bytes come from a successful build, so cutting eight off the end leaves a valid start
    // with an incomplete tail.
    std::vector<uint8_t> truncated(r.data.begin(), r.data.end() - 8);
    EXPECT_FALSE(NavMeshData::Load(truncated, error));
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
    std::vector<uint8_t> wrongMagic = r.data;
    // Flipping every bit guarantees a different byte, whatever the original value was.
    wrongMagic[0] ^= 0xff;
    EXPECT_FALSE(NavMeshData::Load(wrongMagic, error));
    EXPECT_FALSE(NavMeshData::Load({}, error));
}

TEST(NavMeshKey, ChangesWithGeometryAndSettingsOnly) {
    NavGeometry g = test::FloorWithWall();
    NavBuildSettings s;
    const uint64_t key = NavMeshKey(g, s);
    EXPECT_EQ(NavMeshKey(test::FloorWithWall(), NavBuildSettings{}), key);

    NavGeometry moved = g;
    // A shift of one millimetre in a single vertex has to give a new key, or a stale mesh could be
    // taken for the current one.
    moved.vertices[5].x += 0.001f;
    NavGeometry reordered = g;
    // The same vertices in another order reverse the first triangle's winding, so index order
    // counts as a change.
    std::swap(reordered.indices[0], reordered.indices[1]);
    NavBuildSettings radius = s;
    radius.agentRadius = 0.6f;
    NavBuildSettings climb = s;
    climb.agentMaxClimb = 0.5f;
    NavBuildSettings cell = s;
    cell.cellSize = 0.25f;
    for (uint64_t other : {NavMeshKey(moved, s), NavMeshKey(reordered, s), NavMeshKey(g, radius),
                           NavMeshKey(g, climb), NavMeshKey(g, cell)})
        EXPECT_NE(other, key);

    NavGeometry a, b;
    a.AddQuad({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0});
    // Negative zero equals zero but has different bits, so a key taken from the raw floats would
    // tell these two quads apart.
    b.AddQuad({-0.0f, 0, 0}, {0, -0.0f, 1}, {1, 0, 1}, {1, 0, 0});
    EXPECT_EQ(NavMeshKey(a, s), NavMeshKey(b, s)) << "signed zeros build the same mesh";
}

}  // namespace
}  // namespace kora::nav
