/*
 * Looks in the cache first and builds only when that yields no usable mesh, filling the report on
 * the way. Cache trouble goes into the warnings and the work carries on. A failed build, or built
 * data that does not load, returns null with the reason in the report's message.
 */
#include "platform/nav/nav_mesh_loader.h"

#include "platform/nav/nav_mesh_key.h"

namespace kora::nav {

namespace {
void AddWarning(NavLoadReport& r, const std::string& w) {
    if (!r.warnings.empty()) r.warnings += "; ";
    r.warnings += w;
}
}  // namespace

std::unique_ptr<NavMeshData> NavMeshLoader::Load(const NavGeometry& input, const NavBuildSettings& settings,
                                                 const NavMeshCache* cache, NavLoadReport& report) {
    report = NavLoadReport{};
    // Both the key and the build use the canonical form, so inputs that reduce to the same
    // geometry share one cache entry.
    const NavGeometry geometry = input.Canonical();
    if (geometry.empty()) {
        report.outcome = NavBuildResult::Outcome::NoGeometry;
        report.message = "no geometry";
        return nullptr;
    }
    report.key = NavMeshKey(geometry, settings);
    if (cache) {
        std::vector<uint8_t> data;
        std::string problem;
        if (cache->Load(report.key, data, problem)) {
            std::string error;
            if (auto mesh = NavMeshData::Load(data, error)) {
                report.outcome = NavBuildResult::Outcome::Built;
                report.fromCache = true;
                return mesh;
            }
            // The entry was read but is not usable tile data; the same warning below covers both
            // kinds of damage.
            problem = error;
        }
        // An empty problem is a plain miss and goes unreported.
        if (!problem.empty())
            AddWarning(report, "cache entry " + cache->PathFor(report.key).string() + " is damaged (" +
                                   problem + "), rebuilding");
    }
    NavBuildResult built = NavMeshBuilder::Build(geometry, settings);
    report.outcome = built.outcome;
    if (!built.built()) {
        report.message = built.error;
        return nullptr;
    }
    std::string error;
    auto mesh = NavMeshData::Load(built.data, error);
    if (!mesh) {
        report.outcome = NavBuildResult::Outcome::Failed;
        report.message = error;
        return nullptr;
    }
    // Storing waits until the data has loaded as a mesh, so a result that cannot be used is not
    // cached.
    if (cache && !cache->Store(report.key, built.data, error))
        AddWarning(report, "navmesh not cached: " + error);
    return mesh;
}

}  // namespace kora::nav
