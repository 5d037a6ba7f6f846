#pragma once
// World-space triangles of a world's static solid geometry (boxes and meshes; not triggers, disabled
// colliders or colliders of a character), for building navigation. Triangles face outwards: (v1 - v0) x (v2 -
// v0) points out of the solid.

#include <vector>

#include "platform/engine/math.h"
#include "platform/physics/physics_types.h"

namespace kora {
class Runtime;
struct Scene;
}  // namespace kora

namespace kora::phys {

class World;

// Each appends to `vertices` and `indices` (three per triangle, indices into `vertices`).
void CollectStaticGeometry(const World& world, std::vector<Vector3>& vertices, std::vector<int>& indices);
// The runtime's physics world, after pushing this frame's collider poses.
void CollectStaticGeometry(Runtime& runtime, std::vector<Vector3>& vertices, std::vector<int>& indices);
// Only colliders on objects of `scene`, in the current runtime's world.
void CollectStaticGeometry(const Scene& scene, std::vector<Vector3>& vertices, std::vector<int>& indices);
// One body's triangles when it is static solid geometry.
void AppendBodyGeometry(const World& world, BodyId id, std::vector<Vector3>& vertices,
                        std::vector<int>& indices);

}  // namespace kora::phys
