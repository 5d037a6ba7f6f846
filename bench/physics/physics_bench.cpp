// Query and controller throughput against the physics test map, one runtime, Debug or Release as built.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace kora {
namespace {

// The scope refers to the runtime, so the runtime has to be declared first: it is then built
// before the scope and destroyed after it. Each benchmark builds its own map ahead of its timed
// loop, so loading is not measured.
struct Map {
    Runtime runtime;
    Runtime::Scope scope;
    Map() : runtime(Options()), scope(runtime) {
        // Without the scene the queries would run against an empty world and still report timings,
        // so the process stops here.
        if (!runtime.scenes().LoadSceneNow("PhysicsTestMap")) std::abort();
        runtime.Run(1.0f, 0.02f);
    }
    static RuntimeOptions Options() {
        RuntimeOptions o;
        o.consoleLog = false;
        o.prefsPath = ":memory:";
        o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/content");
        return o;
    }
};

// Directions spread over the sphere, from a point in the middle of the map.
Vector3 Direction(int i) {
    float a = float(i) * 2.39996323f;  // golden angle
    // Height falls evenly from 1 at i = 0 to -1 at i = 255, then starts again. The angle uses the
    // full i, so the next 256 directions have the same heights but other headings.
    float y = 1.0f - 2.0f * float(i % 256) / 255.0f;
    // Rounding could push 1 - y * y just below zero near the poles, and the square root would then
    // be NaN.
    float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    return {r * std::cos(a), y, r * std::sin(a)};
}

void BM_RaycastNearest(benchmark::State& state) {
    Map map;
    // Argument 0 uses the default layers; argument 1 keeps only layer 0 in the mask.
    int mask = state.range(0) == 0 ? Physics::DefaultRaycastLayers : 1 << 0;
    int i = 0, hits = 0;
    RaycastHit hit;
    for (auto _ : state) {
        hits += Physics::Raycast({0, 1.5f, -3}, Direction(i++), hit, 100.0f, mask);
    }
    // Using the total keeps the compiler from dropping the casts as dead work.
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_ratio"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RaycastNearest)->Arg(0)->Arg(1)->ArgName("masked");

void BM_SphereCast(benchmark::State& state) {
    Map map;
    int i = 0, hits = 0;
    RaycastHit hit;
    for (auto _ : state)
        hits += Physics::SphereCast({0, 1.5f, -3}, 0.3f, Direction(i++), hit, 50.0f);
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SphereCast);

void BM_ControllerMove(benchmark::State& state) {
    Map map;
    GameObject* go = map.runtime.CreateGameObject("Walker");
    go->transform().SetPosition({0, 0, -3});
    auto* cc = go->AddComponent<CharacterController>();
    int i = 0;
    for (auto _ : state) {
        // Circles across the stairs and into the wall: steps, slides and ground probes.
        float a = float(i++) * 0.01f;
        // The small downward speed keeps a grounded walker pressed to the floor, 0.04 per move. In
        // the air the fall speed is constant and does not build up.
        float vy = cc->isGrounded() ? -2.0f : -9.81f;
        // Each move covers 0.12 horizontally while the heading turns 0.01 radians, so an
        // unobstructed lap takes about 628 moves on a circle of radius 12.
        cc->Move(Vector3(std::cos(a) * 6.0f, vy, std::sin(a) * 6.0f) * 0.02f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ControllerMove);

void BM_PhysicsStepWithCrates(benchmark::State& state) {
    Map map;
    for (int k = 0; k < 32; ++k) {
        GameObject* go = map.runtime.CreateGameObject("Crate");
        // Eight columns and four layers: crate 9 is in column 1, layer 1, at x = -8.5 and y = 3.2.
        go->transform().SetPosition({-10.0f + float(k % 8) * 1.5f, 2.0f + float(k / 8) * 1.2f, 14});
        go->AddComponent<BoxCollider>();
        go->AddComponent<Rigidbody>();
    }
    // Nothing puts the crates back between iterations, so each step continues from where the last
    // one left them.
    for (auto _ : state)
        map.runtime.Tick(0.02f);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames of one fixed step, 32 loose crates");
}
BENCHMARK(BM_PhysicsStepWithCrates);

}  // namespace
}  // namespace kora

BENCHMARK_MAIN();
