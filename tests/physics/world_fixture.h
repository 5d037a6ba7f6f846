/*
 * Builds bodies for the world tests by filling a BodyDesc and passing it to World::CreateBody.
 * SmallWorld lines up static boxes along the x axis, so rays from x = 0 have hit distances that
 * can be worked out by hand.
 */
#pragma once
// A small world shared by the world-level tests: a floor with its top at y = 0, a wall, a trigger and boxes
// on other layers.

#include <gtest/gtest.h>

#include "platform/physics/world.h"

namespace kora::phys::test {

// Takes full edge lengths, while the box shape wants half of them. By default the body is a static
// solid on layer 0.
inline BodyId AddBox(World& world, Vector3 center, Vector3 size, int layer = 0, bool trigger = false,
                     BodyKind kind = BodyKind::Static, Quaternion rotation = Quaternion::identity) {
    BodyDesc d;
    d.shape = ShapeDesc::Box(size * 0.5f);
    d.position = center;
    d.rotation = rotation;
    d.layer = layer;
    d.trigger = trigger;
    d.kind = kind;
    return world.CreateBody(d);
}

inline BodyId AddSphere(World& world, Vector3 center, float radius, BodyKind kind, float mass = 1.0f) {
    BodyDesc d;
    d.shape = ShapeDesc::Sphere(radius);
    d.position = center;
    d.kind = kind;
    d.mass = mass;
    return world.CreateBody(d);
}

inline std::shared_ptr<TriangleMesh> CubeMesh(float half) {
    auto mesh = std::make_shared<TriangleMesh>();
    for (int c = 0; c < 8; ++c) {
        // Each bit of c picks the sign on one axis: 5 is binary 101, so corner 5 is (+, -, +).
        mesh->vertices.push_back({(c & 1) ? half : -half, (c & 2) ? half : -half, (c & 4) ? half : -half});
    }
    // The corners run so that the cross product of the edges points outward. Queries skip back
    // faces, so reversing a quad would change what rays hit.
    static constexpr int kQuads[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                         {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    // Each quad is split along its q[0] to q[2] diagonal, giving 12 triangles.
    for (const auto& q : kQuads)
        mesh->indices.insert(mesh->indices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    return mesh;
}

struct SmallWorld {
    // Declared first because the initialisers below create their bodies in it.
    World world;
    BodyId floor = AddBox(world, {0, -0.5f, 0}, {40, 1, 40});
    BodyId wall = AddBox(world, {5, 2, 0}, {1, 4, 10});
    BodyId farWall = AddBox(world, {9, 2, 0}, {1, 4, 10});
    BodyId trigger = AddBox(world, {2, 1, 0}, {1, 1, 1}, 0, true);
    BodyId enemy = AddBox(world, {0, 1, 6}, {1, 2, 1}, 8);
    BodyId hidden = AddBox(world, {-5, 1, 0}, {1, 2, 1}, kIgnoreRaycastLayer);
};

}  // namespace kora::phys::test
