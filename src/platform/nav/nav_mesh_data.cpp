/*
 * Loads tile data into a Detour navmesh and answers nearest-point and path queries on it. Load
 * checks the header and sizes before Detour sees the bytes, then creates the mesh and the query
 * object that works on it. Queries turn an area mask into a Detour filter, snap their points to
 * polygons and report results as engine types. CalculatePath works in scratch buffers kept by the
 * object, and Detour's query holds search state too, so one object must not serve two threads at
 * once.
 */
#include "platform/nav/nav_mesh_data.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstring>

#include "platform/nav/nav_flags.h"
#include "platform/nav/nav_math.h"

namespace kora::nav {

namespace {

// AllAreas (-1) becomes 0xffff and admits any polygon with a flag set; mask 1 admits area 0 only,
// and mask 0 admits nothing.
dtQueryFilter FilterFor(int areaMask) {
    dtQueryFilter f;
    f.setIncludeFlags(FlagsForMask(areaMask));
    f.setExcludeFlags(0);
    return f;
}

Vector3 ToVector(const float* p) {
    return {p[0], p[1], p[2]};
}

// Detour lays the tile out from the header's counts without checking them against the buffer, so a short
// buffer would be read past its end.
bool SizesFit(const dtMeshHeader& h, size_t size) {
    const int counts[] = {h.vertCount,       h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // Counts must lie between 0 and 16777216, which rules out negative values turning huge in the
    // size_t casts below.
    for (int c : counts)
        if (c < 0 || c > (1 << 24)) return false;
    // Rounds up to a multiple of 4, as Detour does for each block: 13 becomes 16 and 16 stays.
    // Without it the sum could come out smaller than what Detour reads.
    auto align = [](size_t x) { return (x + 3) & ~size_t{3}; };
    size_t need = align(sizeof(dtMeshHeader)) + align(sizeof(float) * 3 * size_t(h.vertCount)) +
                  align(sizeof(dtPoly) * size_t(h.polyCount)) +
                  align(sizeof(dtLink) * size_t(h.maxLinkCount)) +
                  align(sizeof(dtPolyDetail) * size_t(h.detailMeshCount)) +
                  align(sizeof(float) * 3 * size_t(h.detailVertCount)) + align(4 * size_t(h.detailTriCount)) +
                  align(sizeof(dtBVNode) * size_t(h.bvNodeCount)) +
                  align(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
    return need <= size;
}
}  // namespace

// Returns null with error set on failure. Once the object exists, an early return lets its
// destructor free whatever was already allocated.
std::unique_ptr<NavMeshData> NavMeshData::Load(const std::vector<uint8_t>& tileData, std::string& error) {
    if (tileData.size() < sizeof(dtMeshHeader)) {
        error = "navmesh data is truncated";
        return nullptr;
    }
    dtMeshHeader header;
    // Copied out, since a byte buffer is not a dtMeshHeader that may be read in place.
    std::memcpy(&header, tileData.data(), sizeof header);
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) {
        error = "navmesh data has the wrong format";
        return nullptr;
    }
    if (!SizesFit(header, tileData.size())) {
        error = "navmesh data is truncated";
        return nullptr;
    }
    std::unique_ptr<NavMeshData> data(new NavMeshData());
    data->mesh_ = dtAllocNavMesh();
    data->query_ = dtAllocNavMeshQuery();
    if (!data->mesh_ || !data->query_) {
        error = "out of memory for the navmesh";
        return nullptr;
    }
    // DT_TILE_FREE_DATA hands the buffer to the mesh, which frees it with dtFree. It therefore has
    // to be a dtAlloc copy and not the caller's vector; if init fails, it is still ours to free.
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tileData.size()), DT_ALLOC_PERM));
    if (!copy) {
        error = "out of memory for the navmesh";
        return nullptr;
    }
    std::memcpy(copy, tileData.data(), tileData.size());
    if (dtStatusFailed(data->mesh_->init(copy, static_cast<int>(tileData.size()), DT_TILE_FREE_DATA))) {
        dtFree(copy);
        error = "Detour refused the navmesh data";
        return nullptr;
    }
    if (dtStatusFailed(data->query_->init(data->mesh_, kQueryNodes))) {
        error = "Detour could not create the navmesh query";
        return nullptr;
    }
    data->agentRadius_ = header.walkableRadius;
    data->agentHeight_ = header.walkableHeight;
    data->agentClimb_ = header.walkableClimb;
    data->polygonCount_ = header.polyCount;
    // Sized once to the limits passed to Detour, so path queries need not allocate these buffers;
    // corners take three floats each.
    data->pathScratch_.resize(kMaxPathPolys);
    data->cornerScratch_.resize(static_cast<size_t>(kMaxCorners) * 3);
    return data;
}

// The query points into the mesh, so it goes first.
NavMeshData::~NavMeshData() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

// Half-sizes of the box in which path ends are snapped to the mesh, at least 1 each way. A radius
// of 0.8 and height of 2 give 1.6, 2, 1.6; a radius of 0.3 gives 1 sideways.
Vector3 NavMeshData::queryExtents() const {
    float horizontal = Mathf::Max(agentRadius_ * 2.0f, 1.0f);
    return {horizontal, Mathf::Max(agentHeight_, 1.0f), horizontal};
}

bool NavMeshData::SamplePosition(Vector3 point, float maxDistance, int areaMask, NavMeshHit& hit) const {
    hit = NavMeshHit{};
    // Written as a negated comparison so that a NaN distance is refused too.
    if (!(maxDistance >= 0.0f) || !std::isfinite(point.x) || !std::isfinite(point.y) ||
        !std::isfinite(point.z))
        return false;
    // Detour needs a finite box; beyond the mesh bounds a bigger one finds nothing more.
    float reach = Mathf::Min(maxDistance, 1.0e6f);
    const float extents[3] = {reach, reach, reach};
    dtQueryFilter filter = FilterFor(areaMask);
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with ref 0 when the box holds no matching polygon, so both have to be
    // tested.
    if (dtStatusFailed(query_->findNearestPoly(&point.x, extents, &filter, &ref, nearest)) || ref == 0)
        return false;
    Vector3 p = ToVector(nearest);
    float d = Vector3::Distance(point, p);
    // The search box reaches further at its corners than maxDistance: with a limit of 1, a point
    // 0.9 away in both x and z is inside the box but 1.27 away.
    if (d > maxDistance) return false;
    unsigned char area = 0;
    mesh_->getPolyArea(ref, &area);
    hit.position = p;
    hit.distance = d;
    hit.mask = 1 << area;
    hit.hit = true;
    return true;
}

// Snaps both ends to polygons, finds the chain of polygons between them, then pulls it tight into
// corners. The status is set last, so any failure leaves PathInvalid and no corners.
bool NavMeshData::CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path) const {
    path.status = NavMeshPathStatus::PathInvalid;
    path.corners.clear();
    if (!Finite(from) || !Finite(to)) return false;
    dtQueryFilter filter = FilterFor(areaMask);
    Vector3 ext = queryExtents();
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(query_->findNearestPoly(&from.x, &ext.x, &filter, &startRef, start)) || !startRef)
        return false;
    if (dtStatusFailed(query_->findNearestPoly(&to.x, &ext.x, &filter, &endRef, end)) || !endRef)
        return false;

    static_assert(sizeof(dtPolyRef) == sizeof(unsigned int), "path scratch holds Detour polygon refs");
    dtPolyRef* polys = pathScratch_.data();
    int polyCount = 0;
    dtStatus st = query_->findPath(startRef, endRef, start, end, &filter, polys, &polyCount, kMaxPathPolys);
    if (dtStatusFailed(st) || polyCount == 0) return false;
    // When the target cannot be reached, findPath still succeeds with a chain to the polygon
    // nearest to it, so only the last polygon tells a partial path from a complete one.
    bool partial = polys[polyCount - 1] != endRef;
    // The end point moves onto the last polygon reached; otherwise the corners would aim at a
    // target outside the chain.
    if (partial) query_->closestPointOnPoly(polys[polyCount - 1], end, end, nullptr);

    float* corners = cornerScratch_.data();
    int cornerCount = 0;
    st = query_->findStraightPath(start, end, polys, polyCount, corners, nullptr, nullptr, &cornerCount,
                                  kMaxCorners);
    if (dtStatusFailed(st) || cornerCount == 0) return false;
    // Corners include the snapped start and the end, so a clear straight walk gives two.
    path.corners.reserve(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i)
        path.corners.push_back(ToVector(corners + 3 * i));
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

}  // namespace kora::nav
