/*
 * Fills a world with one static box, one static mesh and several bodies that must be left out,
 * then checks the collected triangles for count, winding and scale.
 */
#include <gtest/gtest.h>

#include "platform/physics/static_geometry.h"
#include "world_fixture.h"

namespace kora::phys::test {
namespace {

TEST(StaticGeometry, StaticSolidsOnlyWithOutwardTriangles) {
    World world;
    Quaternion turn = Quaternion::Euler(0, 30, 0);
    BodyId box = AddBox(world, {1, 2, 3}, {2, 1, 4}, 0, false, BodyKind::Static, turn);
    BodyDesc d;
    d.shape = ShapeDesc::Mesh(CubeMesh(0.5f), {2, 2, 2});
    d.position = {-5, 0, 0};
    world.CreateBody(d);
    AddBox(world, {0, 0, 9}, {1, 1, 1}, 0, true);                      // trigger
    AddBox(world, {0, 5, 9}, {1, 1, 1}, 0, false, BodyKind::Dynamic);  // moves
    // Static and solid, but disabled, so it must not be collected.
    BodyId off = AddBox(world, {0, 0, -9}, {1, 1, 1});
    world.SetEnabled(off, false);

    std::vector<Vector3> vertices;
    std::vector<int> indices;
    CollectStaticGeometry(world, vertices, indices);
    // Two solids give 2 * 8 corners and 2 * 12 triangles * 3 indices. One extra body would change
    // both numbers.
    ASSERT_EQ(vertices.size(), 16u);
    ASSERT_EQ(indices.size(), 72u);
    // The box was created first, so its 36 indices are expected before those of the mesh.
    Vector3 centers[2] = {world.Position(box), {-5, 0, 0}};
    for (size_t t = 0; t < indices.size(); t += 3) {
        Vector3 a = vertices[indices[t]], b = vertices[indices[t + 1]], c = vertices[indices[t + 2]];
        // The edge cross product is the triangle's normal. In a convex solid it points outward
        // when it agrees with the direction from centre to centroid.
        Vector3 n = Vector3::Cross(b - a, c - a);
        Vector3 centroid = (a + b + c) / 3.0f;
        EXPECT_GT(Vector3::Dot(n, centroid - centers[t < 36 ? 0 : 1]), 0) << "triangle " << t / 3;
    }
    float top = -1e9f;
    // Vertices 8 to 15 belong to the mesh: half size 0.5 times scale 2 gives a top at 1.
    for (size_t i = 8; i < 16; ++i)
        top = std::max(top, vertices[i].y);
    EXPECT_NEAR(top, 1.0f, 1e-5f) << "mesh scale is applied";
}

}  // namespace
}  // namespace kora::phys::test
