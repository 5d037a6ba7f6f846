/*
 * Turns triangles into serialized Detour tile data through the Recast pipeline. Build checks the
 * settings and geometry, converts world sizes to voxel counts, and then runs the stages in a fixed
 * order, each reading what the one before it produced: heightfield, compact heightfield, regions,
 * contours, polygon mesh and detail mesh. A stage that fails ends the build with its name and the
 * first error Recast logged. The intermediate objects sit in owning pointers, so an early return
 * releases them.
 */
#include "platform/nav/nav_mesh_builder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>

#include "platform/nav/nav_flags.h"

namespace kora::nav {

namespace {

// Keeps Recast's first error so a failed build says why.
class BuildContext : public rcContext {
  public:
    BuildContext() : rcContext(true) {}
    std::string firstError;

  protected:
    // The text is copied because msg belongs to the caller and is only good during the call. Later
    // errors are dropped, since they tend to follow from the first.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, static_cast<size_t>(len));
    }
};

// Recast objects come from its own allocator, so each type needs its matching free function and
// not delete.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

NavBuildResult Fail(NavBuildResult::Outcome outcome, std::string error) {
    NavBuildResult r;
    r.outcome = outcome;
    r.error = std::move(error);
    return r;
}

// Gives "regions failed", for example, with ": " and Recast's message added when one was logged.
NavBuildResult Failed(const char* step, const BuildContext& ctx) {
    std::string e = std::string(step) + " failed";
    if (!ctx.firstError.empty()) e += ": " + ctx.firstError;
    return Fail(NavBuildResult::Outcome::Failed, e);
}

}  // namespace

// Expected outcomes, such as an empty scene or one with nothing to walk on, get their own values
// so that callers can tell them from Failed. The data field is filled only for Built.
NavBuildResult NavMeshBuilder::Build(const NavGeometry& geometry, const NavBuildSettings& s) {
    using Outcome = NavBuildResult::Outcome;
    if (const char* bad = s.Validate()) return Fail(Outcome::Failed, std::string("bad settings: ") + bad);
    if (geometry.indices.empty() || geometry.vertices.empty())
        return Fail(Outcome::NoGeometry, "no geometry");
    if (geometry.indices.size() % 3 != 0)
        return Fail(Outcome::Failed,
                    "index count " + std::to_string(geometry.indices.size()) + " is not a multiple of 3");
    const int vertexCount = static_cast<int>(geometry.vertices.size());
    // Recast indexes the vertex array without bounds checks, so a bad index has to be stopped
    // here.
    for (size_t i = 0; i < geometry.indices.size(); ++i) {
        int idx = geometry.indices[i];
        if (idx < 0 || idx >= vertexCount)
            return Fail(Outcome::Failed, "index " + std::to_string(i) + " (" + std::to_string(idx) +
                                             ") is outside the " + std::to_string(vertexCount) + " vertices");
    }
    for (const Vector3& v : geometry.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return Fail(Outcome::Failed, "a vertex is not a finite number");

    // Taking the address of element 0 relies on the check above that the vertices are not empty.
    const float* verts = &geometry.vertices[0].x;
    static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices are read as packed floats");
    const int* tris = geometry.indices.data();
    const int triCount = static_cast<int>(geometry.indices.size() / 3);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounding goes against the agent: height and radius up, climb down. With cells 0.3 wide and
    // high, a height of 2.0 is 6.67 and becomes 7, a climb of 0.4 is 1.33 and becomes 1, and a
    // radius of 0.5 is 1.67 and becomes 2. Rounding the other way would admit gaps and steps the
    // agent does not fit.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // Region sizes are given as the side of a square in cells, while Recast wants an area: 8
    // becomes 64 cells.
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // A distance of 0 turns off Recast's interior height sampling; larger settings are multiples
    // of the cell size, so 6 with 0.3 cells samples every 1.8 units.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcCalcBounds(verts, vertexCount, cfg.bmin, cfg.bmax);
    // Headroom above the highest surface so the top floor keeps its clearance.
    cfg.bmax[1] += s.agentHeight;
    // The grid is rounded to whole cells, so a lone wall 0.1 thick with 0.3 cells gets a width of
    // 0 and leaves through the next check.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0)
        return Fail(Outcome::NoWalkableSurface, "the geometry has no area");
    // The product is taken in 64 bits because two valid int sides can overflow an int: 100000 x
    // 100000 is 10 billion.
    if (int64_t{cfg.width} * cfg.height > kMaxCells)
        return Fail(Outcome::Failed, "the geometry spans " + std::to_string(cfg.width) + " x " +
                                         std::to_string(cfg.height) + " cells, over the build limit");

    BuildContext ctx;
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Failed("heightfield", ctx);
    // Triangles start as unwalkable and marking raises only those within the slope limit. The
    // steep ones are still rasterised, so they block the way.
    std::vector<unsigned char> areas(static_cast<size_t>(triCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, vertexCount, tris, triCount, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, vertexCount, tris, areas.data(), triCount, *hf, cfg.walkableClimb))
        return Failed("rasterisation", ctx);
    // The order matters: the first filter can make spans walkable, such as low kerbs, and the next
    // two must then still reject those at ledges or without headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
        return Failed("compact heightfield", ctx);
    // Later stages read only the compact form, so freeing the heightfield here lowers peak memory.
    hf.reset();
    // Erosion pulls the walkable area back from walls and edges by the agent's radius, so a path
    // for the agent's centre keeps its body clear. It has to come before the regions are cut.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return Failed("erosion", ctx);
    // The region step floods outward using these distances, so it cannot run without them. Its
    // border size is 0 because there are no neighbouring tiles.
    if (!rcBuildDistanceField(&ctx, *chf)) return Failed("distance field", ctx);
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return Failed("regions", ctx);

    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return Failed("contours", ctx);
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return Failed("polygon mesh", ctx);
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return Failed("detail mesh", ctx);
    if (pmesh->npolys == 0) return Fail(Outcome::NoWalkableSurface, "no walkable surface in the geometry");
    // Detour stores vertex indices in 16 bits.
    if (pmesh->nverts >= 0xffff)
        return Fail(Outcome::Failed, "the navmesh has too many vertices for one tile");

    // Recast's walkable marker is replaced by the project's area 0, whose flag is 1 << 0 = 1. A
    // polygon with flags 0 passes no query filter, so leaving this step out would make the mesh
    // unfindable.
    for (int i = 0; i < pmesh->npolys; ++i) {
        if (pmesh->areas[i] == RC_WALKABLE_AREA) {
            pmesh->areas[i] = kWalkableArea;
            pmesh->flags[i] = AreaFlag(kWalkableArea);
        } else {
            pmesh->flags[i] = 0;
        }
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // The agent sizes go in as world units, not voxels; NavMeshData::Load reads them back from the
    // tile header.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* navData = nullptr;
    int navDataSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navDataSize))
        return Fail(Outcome::Failed, "Detour could not create the navmesh data");
    NavBuildResult r;
    r.outcome = Outcome::Built;
    // Detour allocated navData, so it is copied into the vector and then released with dtFree.
    r.data.assign(navData, navData + navDataSize);
    r.polygonCount = pmesh->npolys;
    dtFree(navData);
    return r;
}

}  // namespace kora::nav
