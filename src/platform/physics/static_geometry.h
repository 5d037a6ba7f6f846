#pragma once
// World-space triangles of a world's static solid geometry (boxes and meshes, not triggers or disabled
// colliders), for building navigation. Triangles face outwards: (v1 - v0) x (v2 - v0) points out of the
// solid.

#include <vector>

#include "platform/engine/math.h"

namespace kora::phys {

class World;

// Appends to `vertices` and `indices` (three per triangle, indices into `vertices`).
void CollectStaticGeometry(const World& world, std::vector<Vector3>& vertices, std::vector<int>& indices);

}  // namespace kora::phys
