// Navigation costs: navmesh build of a test map, reading it back from the disk cache, path and sample
// queries, and one crowd update of 16 agents walking across the map.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/nav/crowd.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/nav/nav_mesh_loader.h"

namespace kora::nav {
namespace {

// A 40 x 40 floor with outer walls, an inner wall with a gap, a ramp to a platform, stairs and crates.
NavGeometry TestMap() {
    NavGeometry g;
    g.AddBox({0, -0.25f, 0}, {40, 0.5f, 40});
    g.AddBox({0, 1.5f, 20}, {40, 3, 0.5f});
    g.AddBox({0, 1.5f, -20}, {40, 3, 0.5f});
    g.AddBox({20, 1.5f, 0}, {0.5f, 3, 40});
    g.AddBox({-20, 1.5f, 0}, {0.5f, 3, 40});
    g.AddBox({-8, 1.5f, 0}, {16, 3, 0.5f});  // inner wall, open between x = 0 and x = 4
    g.AddBox({12, 1.5f, 0}, {16, 3, 0.5f});
    g.AddQuad({-15, 0, 5}, {-15, 0, 9}, {-11, 2, 9}, {-11, 2, 5});  // ramp up to a platform
    g.AddBox({-8, 1, 7}, {6, 2, 4});
    for (int s = 0; s < 6; ++s)
        g.AddBox({10.0f + 0.4f * s, 0.15f * (s + 1) / 2, -10}, {0.4f, 0.15f * (s + 1), 3});
    for (int c = 0; c < 8; ++c)
        g.AddBox({-15.0f + 4.0f * c, 0.5f, -6.0f + (c % 3) * 4.0f}, {1, 1, 1});
    return g;
}

void BM_NavmeshBuildTestMap(benchmark::State& state) {
    NavGeometry map = TestMap();
    int polygons = 0;
    for (auto _ : state) {
        NavBuildResult r = NavMeshBuilder::Build(map, {});
        if (!r.built()) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        polygons = r.polygonCount;
        benchmark::DoNotOptimize(r.data.data());
    }
    state.counters["polygons"] = polygons;
    state.counters["triangles"] = static_cast<double>(map.indices.size() / 3);
}
BENCHMARK(BM_NavmeshBuildTestMap)->Unit(benchmark::kMillisecond);

void BM_NavmeshLoadFromCache(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("kora-bench-nav-" + std::to_string(getpid()));
    NavMeshCache cache(dir);
    NavGeometry map = TestMap();
    NavLoadReport report;
    NavMeshLoader::Load(map, {}, &cache, report);  // warms the cache
    for (auto _ : state) {
        auto mesh = NavMeshLoader::Load(map, {}, &cache, report);
        if (!report.fromCache) {
            state.SkipWithError("the cache was not used");
            break;
        }
        benchmark::DoNotOptimize(mesh.get());
    }
    std::filesystem::remove_all(dir);
    state.SetLabel("hash + read + checksum + Detour init");
}
BENCHMARK(BM_NavmeshLoadFromCache)->Unit(benchmark::kMicrosecond);

std::unique_ptr<NavMeshData> TestMesh() {
    NavBuildResult r = NavMeshBuilder::Build(TestMap(), {});
    std::string error;
    return r.built() ? NavMeshData::Load(r.data, error) : nullptr;
}

void BM_CalculatePathAcrossMap(benchmark::State& state) {
    auto mesh = TestMesh();
    NavMeshPath path;
    for (auto _ : state) {
        mesh->CalculatePath({-17, 0, -17}, {17, 0, 17}, -1, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_CalculatePathAcrossMap)->Unit(benchmark::kMicrosecond);

void BM_SamplePosition(benchmark::State& state) {
    auto mesh = TestMesh();
    NavMeshHit hit;
    float x = -18;
    for (auto _ : state) {
        mesh->SamplePosition({x, 1.0f, 3.0f}, 2.0f, 1, hit);
        benchmark::DoNotOptimize(hit);
        x = x > 18 ? -18 : x + 0.37f;
    }
}
BENCHMARK(BM_SamplePosition);

// One frame of a 16-agent crowd; agents that arrive are sent to the other side of the map, as bots roam.
void BM_CrowdUpdate16Agents(benchmark::State& state) {
    auto mesh = TestMesh();
    Crowd crowd(*mesh, 32);
    const int agents = 16;
    int ids[agents];
    for (int i = 0; i < agents; ++i) {
        float z = -16.0f + 2.0f * i;
        ids[i] = crowd.AddAgent({-17, 0, z}, {});
        crowd.SetDestination(ids[i], {17, 0, -z});
    }
    int retargets = 0;
    for (auto _ : state) {
        crowd.Update(1.0f / 60.0f);
        for (int i = 0; i < agents; ++i) {
            if (crowd.remainingDistance(ids[i]) > 0.5f) continue;
            Vector3 p = crowd.position(ids[i]);
            crowd.SetDestination(ids[i], {-p.x, 0, -p.z});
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
