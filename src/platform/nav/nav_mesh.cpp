/*
 * Forwards static queries to the navmesh that the current runtime's NavigationService provides.
 * The caller's output is reset first, so without a mesh it holds a default value beside the false
 * result, not an earlier answer.
 */
#include "platform/nav/nav_mesh.h"

#include "platform/engine/runtime.h"
#include "platform/nav/navigation_service.h"

namespace kora {

bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    nav::NavMeshData* mesh = Runtime::Get().Service<nav::NavigationService>().mesh();
    return mesh != nullptr && mesh->SamplePosition(sourcePosition, maxDistance, areaMask, hit);
}

bool NavMesh::CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path) {
    path = NavMeshPath{};
    nav::NavMeshData* mesh = Runtime::Get().Service<nav::NavigationService>().mesh();
    return mesh != nullptr && mesh->CalculatePath(sourcePosition, targetPosition, areaMask, path);
}

}  // namespace kora
