#pragma once
// Queries on the current runtime's navmesh (the active scene's). Without a navmesh they find nothing.

#include "platform/engine/math.h"
#include "platform/nav/nav_mesh_hit.h"

namespace kora {

class NavMesh {
  public:
    static constexpr int AllAreas = -1;

    // The nearest walkable point within `maxDistance` of `sourcePosition` on an area of `areaMask`.
    static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
    // True for a complete or partial path (see path.status).
    static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask,
                              NavMeshPath& path);
};

}  // namespace kora
