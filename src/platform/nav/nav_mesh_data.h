#pragma once
// A loaded Detour navmesh and its query object. Query methods are not thread-safe (the query keeps a node
// pool); every runtime owns its own instance.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/nav/nav_mesh_hit.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace kora::nav {

class NavMeshData {
  public:
    // A path can be as long as the search can reach: one polygon per search node.
    static constexpr int kQueryNodes = 2048;
    static constexpr int kMaxPathPolys = kQueryNodes;
    static constexpr int kMaxCorners = kQueryNodes + 1;

    // Takes Detour tile data (as built or read from the cache); null with `error` set when it is not usable.
    static std::unique_ptr<NavMeshData> Load(const std::vector<uint8_t>& tileData, std::string& error);
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // Nearest walkable point within `maxDistance` of `point` on an area in `areaMask`.
    bool SamplePosition(Vector3 point, float maxDistance, int areaMask, NavMeshHit& hit) const;
    // Path between the walkable points nearest to `from` and `to`. Partial when `to` cannot be reached:
    // the path then ends at the reachable point nearest to it. Invalid (no corners) when either end is off
    // the mesh. Returns true unless invalid.
    bool CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path) const;

    float agentRadius() const { return agentRadius_; }
    float agentHeight() const { return agentHeight_; }
    float agentMaxClimb() const { return agentClimb_; }
    int polygonCount() const { return polygonCount_; }
    // How far around a point queries look for the mesh: a body's reach, not a search radius.
    Vector3 queryExtents() const;

    dtNavMesh& detourMesh() const { return *mesh_; }
    dtNavMeshQuery& query() const { return *query_; }

  private:
    NavMeshData() = default;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    float agentRadius_ = 0, agentHeight_ = 0, agentClimb_ = 0;
    int polygonCount_ = 0;
    mutable std::vector<unsigned int> pathScratch_;  // polygon refs
    mutable std::vector<float> cornerScratch_;
};

}  // namespace kora::nav
