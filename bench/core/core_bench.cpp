// Dispatcher cost: one frame's per-frame, physics-step and after-frame passes over 5,000 managed components,
// reported per component. The engine's own per-component frame hook over the same count is the baseline.

#include <benchmark/benchmark.h>

#include "core/managed_behaviour.h"
#include "core/update_manager.h"
#include "platform/engine/engine.h"

namespace kora {
namespace {

constexpr int kComponents = 5000;

class BenchManaged : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(BenchManaged)
    int ticks = 0;
    void OnUpdate() override { benchmark::DoNotOptimize(++ticks); }
    void OnFixedUpdate() override { benchmark::DoNotOptimize(++ticks); }
    void OnLateUpdate() override { benchmark::DoNotOptimize(++ticks); }
};

class BenchPlain : public Component {
  public:
    int ticks = 0;
    void Update() override { benchmark::DoNotOptimize(++ticks); }
};

RuntimeOptions BenchOptions() {
    RuntimeOptions o;
    o.consoleLog = false;
    o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/content");
    return o;
}

// A dispatcher and kComponents managed components, past their first frame.
gx_UpdateManager* DispatcherScene(Runtime& rt) {
    auto* manager = rt.CreateGameObject("Dispatcher")->AddComponent<gx_UpdateManager>();
    for (int i = 0; i < kComponents; ++i)
        rt.CreateGameObject("m")->AddComponent<BenchManaged>();
    rt.Tick(1.0f / 60);
    return manager;
}

void PerComponent(benchmark::State& state) {
    // Seconds per component (printed with its unit, e.g. "7.5ns").
    state.counters["per_component"] = benchmark::Counter(
        kComponents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The per-frame pass alone (the dispatcher's frame hook).
void BM_DispatcherUpdatePass(benchmark::State& state) {
    Runtime rt(BenchOptions());
    Runtime::Scope scope(rt);
    gx_UpdateManager* manager = DispatcherScene(rt);
    for (auto _ : state)
        manager->Update();
    PerComponent(state);
}
BENCHMARK(BM_DispatcherUpdatePass);

// The three dispatched passes of a frame (per-frame, one physics step, after-frame).
void BM_DispatcherFramePasses(benchmark::State& state) {
    Runtime rt(BenchOptions());
    Runtime::Scope scope(rt);
    gx_UpdateManager* manager = DispatcherScene(rt);
    for (auto _ : state) {
        manager->FixedUpdate();
        manager->Update();
        manager->LateUpdate();
    }
    PerComponent(state);
}
BENCHMARK(BM_DispatcherFramePasses);

// Baseline: a whole engine frame with the same number of plain components on the engine's own frame hook.
void BM_EngineFrameHookBaseline(benchmark::State& state) {
    Runtime rt(BenchOptions());
    Runtime::Scope scope(rt);
    for (int i = 0; i < kComponents; ++i)
        rt.CreateGameObject("p")->AddComponent<BenchPlain>();
    rt.Tick(1.0f / 60);
    for (auto _ : state)
        rt.Tick(1.0f / 60);
    PerComponent(state);
}
BENCHMARK(BM_EngineFrameHookBaseline);

// A whole engine frame driving the managed components through the dispatcher.
void BM_EngineFrameWithDispatcher(benchmark::State& state) {
    Runtime rt(BenchOptions());
    Runtime::Scope scope(rt);
    DispatcherScene(rt);
    for (auto _ : state)
        rt.Tick(1.0f / 60);
    PerComponent(state);
}
BENCHMARK(BM_EngineFrameWithDispatcher);

}  // namespace
}  // namespace kora

BENCHMARK_MAIN();
