/*
 * Folds the build format, the settings, the array sizes, the vertices and the indices into one
 * running hash, each step seeded with the result of the one before, so the order of the steps is
 * part of the key.
 */
#include "platform/nav/nav_mesh_key.h"

namespace kora::nav {

namespace {
// Bumped whenever the build pipeline changes what it produces for the same input.
constexpr uint32_t kBuildFormat = 1;

uint64_t HashFloat(float v, uint64_t h) {
    if (v == 0.0f) v = 0.0f;  // -0 and +0 build the same mesh
    return HashBytes(&v, sizeof v, h);
}
}  // namespace

uint64_t HashBytes(const void* data, size_t size, uint64_t seed) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t h = seed;
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

uint64_t NavMeshKey(const NavGeometry& geometry, const NavBuildSettings& s) {
    uint64_t h = HashBytes(&kBuildFormat, sizeof kBuildFormat);
    // A setting that affects the build has to be in this list, or changing it would load a stale
    // mesh.
    for (float v : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                    s.regionMinSize, s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError,
                    s.detailSampleDistance, s.detailSampleMaxError})
        h = HashFloat(v, h);
    // The sizes mark where the vertices end and the indices begin, so the same numbers split
    // differently give the hash different input.
    uint64_t counts[2] = {geometry.vertices.size(), geometry.indices.size()};
    h = HashBytes(counts, sizeof counts, h);
    for (const Vector3& v : geometry.vertices) {
        h = HashFloat(v.x, h);
        h = HashFloat(v.y, h);
        h = HashFloat(v.z, h);
    }
    if (!geometry.indices.empty())
        h = HashBytes(geometry.indices.data(), geometry.indices.size() * sizeof(int), h);
    return h;
}

}  // namespace kora::nav
