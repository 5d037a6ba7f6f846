// Navigation costs: navmesh build of the shared test map, reading it back from the disk cache, path and
// sample queries, and one crowd update of 16 agents walking across the map.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/engine/engine.h"
#include "platform/nav/crowd.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/nav/nav_mesh_loader.h"
#include "platform/nav/navigation_service.h"
#include "platform/physics/static_geometry.h"

namespace kora::nav {
namespace {

// The shared test map's static colliders (content/scenes/PhysicsTestMap.json), as a scene load gathers them.
const NavGeometry& TestMap() {
    // Built on first use and kept for the whole process, so the benchmarks share one scene load.
    // The runtime dies with the lambda; what outlives it is the geometry returned by value. A
    // scene that does not load leaves g empty.
    static const NavGeometry map = [] {
        RuntimeOptions o;
        o.consoleLog = false;
        o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/content");
        Runtime runtime(o);
        Runtime::Scope scope(runtime);
        runtime.Service<NavigationService>().SetCacheDirectory("");
        NavGeometry g;
        if (runtime.scenes().LoadSceneNow("PhysicsTestMap"))
            phys::CollectStaticGeometry(runtime.scenes().activeScene(), g.vertices, g.indices);
        return g.Canonical();
    }();
    return map;
}

NavBuildSettings TestMapSettings() {
    NavBuildSettings s;  // the map's "navigation" settings
    s.agentRadius = 0.4f;
    s.agentHeight = 1.8f;
    s.agentMaxClimb = 0.4f;
    s.agentMaxSlope = 45.0f;
    return s;
}

void BM_NavmeshBuildTestMap(benchmark::State& state) {
    const NavGeometry& map = TestMap();
    int polygons = 0;
    for (auto _ : state) {
        NavBuildResult r = NavMeshBuilder::Build(map, TestMapSettings());
        if (!r.built()) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        // The counters after the loop describe the last build.
        polygons = r.polygonCount;
        benchmark::DoNotOptimize(r.data.data());
    }
    state.counters["polygons"] = polygons;
    // Three indices make one triangle.
    state.counters["triangles"] = static_cast<double>(map.indices.size() / 3);
}
BENCHMARK(BM_NavmeshBuildTestMap)->Unit(benchmark::kMillisecond);

void BM_NavmeshLoadFromCache(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("kora-bench-nav-" + std::to_string(getpid()));
    NavMeshCache cache(dir);
    const NavGeometry& map = TestMap();
    NavLoadReport report;
    NavMeshLoader::Load(map, TestMapSettings(), &cache, report);  // warms the cache
    for (auto _ : state) {
        // The timed load repeats the warming call with the same geometry and settings.
        // report.fromCache is checked on each pass, so a rebuild cannot pass as a cache read.
        auto mesh = NavMeshLoader::Load(map, TestMapSettings(), &cache, report);
        if (!report.fromCache) {
            state.SkipWithError("the cache was not used");
            // Leaves the loop rather than the function, so the cache directory is still removed
            // below.
            break;
        }
        benchmark::DoNotOptimize(mesh.get());
    }
    std::filesystem::remove_all(dir);
    state.SetLabel("hash + read + checksum + Detour init");
}
BENCHMARK(BM_NavmeshLoadFromCache)->Unit(benchmark::kMicrosecond);

// Null stands for both a failed build and a failed load, so callers test the pointer and skip
// their benchmark with an error.
std::unique_ptr<NavMeshData> TestMesh() {
    NavBuildResult r = NavMeshBuilder::Build(TestMap(), TestMapSettings());
    std::string error;
    return r.built() ? NavMeshData::Load(r.data, error) : nullptr;
}

void BM_CalculatePathAcrossMap(benchmark::State& state) {
    auto mesh = TestMesh();
    if (!mesh) {
        state.SkipWithError("the test map has no navmesh");
        return;
    }
    NavMeshPath path;
    for (auto _ : state) {
        mesh->CalculatePath({-17, 0, -17}, {17, 0, 8}, -1, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    // Read after the loop, so this is the corner count of the last path found.
    state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_CalculatePathAcrossMap)->Unit(benchmark::kMicrosecond);

void BM_SamplePosition(benchmark::State& state) {
    auto mesh = TestMesh();
    if (!mesh) {
        state.SkipWithError("the test map has no navmesh");
        return;
    }
    NavMeshHit hit;
    float x = -18;
    for (auto _ : state) {
        mesh->SamplePosition({x, 1.0f, -3.0f}, 2.0f, 1, hit);
        benchmark::DoNotOptimize(hit);
        // Moves the query point so that the loop does not time one spot: x runs from -18 in steps
        // of 0.37 and goes back once a sample past 18 was taken, which makes 99 points per sweep.
        x = x > 18 ? -18 : x + 0.37f;
    }
}
BENCHMARK(BM_SamplePosition);

// One frame of a 16-agent crowd; agents that arrive are sent to the other side of the map, as bots roam.
void BM_CrowdUpdate16Agents(benchmark::State& state) {
    auto mesh = TestMesh();
    if (!mesh) {
        state.SkipWithError("the test map has no navmesh");
        return;
    }
    // The crowd is built on the mesh; declared after it, it is destroyed first.
    Crowd crowd(*mesh, 32);
    const int agents = 16;
    int ids[agents];
    for (int i = 0; i < agents; ++i) {
        float z = -18.0f + 1.6f * i;  // the main floor, z from -20 to 10
        ids[i] = crowd.AddAgent({-17, 0, z}, {});
        // Agents start on the line x = -17 with z from -18 to 6 and head for the mirrored point:
        // the first goes to z = 10, the last to z = -14, so their routes cross.
        crowd.SetDestination(ids[i], {17, 0, -8.0f - z});
    }
    int retargets = 0;
    for (auto _ : state) {
        // A fixed step of simulated time, whatever the iteration really takes.
        crowd.Update(1.0f / 60.0f);
        for (int i = 0; i < agents; ++i) {
            if (crowd.remainingDistance(ids[i]) > 0.5f) continue;
            Vector3 p = crowd.position(ids[i]);
            // Mirrors x about 0 and z about -4. Applied twice it gives the starting point again (z
            // -18 to 10 and back to -18), so the agents keep walking for as long as the loop runs.
            crowd.SetDestination(ids[i], {-p.x, 0, -8.0f - p.z});
            ++retargets;
        }
    }
    state.counters["agents"] = agents;
    state.counters["retargets"] = retargets;
    state.SetLabel("per frame");
}
BENCHMARK(BM_CrowdUpdate16Agents)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kora::nav

BENCHMARK_MAIN();
