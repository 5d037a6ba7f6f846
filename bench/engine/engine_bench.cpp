// Engine core costs: frame dispatch per component, template instantiate/destroy, preference writes.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/engine/engine.h"

namespace kora {

// Measures three engine costs with Google Benchmark: a frame over many components, creating and
// destroying a template, and preference writes. The benchmarks build their Runtime or PrefsStore
// before the timed loop, so set-up stays out of the figures. The two that need a Runtime also open
// a Scope on it first, and BenchTicker gives the frame benchmark an Update with next to no work of
// its own.
struct BenchTicker : Component {
    int weight = 0;
    int ticks = 0;
    void Update() override { ticks += weight; }
};
KORA_COMPONENT(BenchTicker) {
    d.Field("weight", &BenchTicker::weight);
}

namespace {

RuntimeOptions BenchOptions() {
    RuntimeOptions o;
    o.consoleLog = false;
    o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/bench/engine/content");
    return o;
}

void BM_FrameDispatch(benchmark::State& state) {
    Runtime rt(BenchOptions());
    Runtime::Scope scope(rt);
    const int objects = 1000, perObject = 10;
    for (int i = 0; i < objects; ++i) {
        GameObject* go = rt.CreateGameObject("o");
        for (int c = 0; c < perObject; ++c)
            go->AddComponent<BenchTicker>()->weight = 1;
    }
    // An untimed frame first, so whatever the first Tick does once for new components is not
    // measured.
    rt.Tick(1.0f / 60);
    for (auto _ : state)
        rt.Tick(1.0f / 60);
    const double components = objects * perObject;
    // The inverted rate is time per component: with 1000 * 10 components, a frame of 100 µs gives
    // 10 ns.
    state.counters["ns_per_component_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * components,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Unit(benchmark::kMicrosecond);

void BM_InstantiateDestroy20(benchmark::State& state) {
    Runtime rt(BenchOptions());
    Runtime::Scope scope(rt);
    for (auto _ : state) {
        GameObject* go = Instantiate("Bench20");
        rt.DestroyImmediate(go);
    }
    state.SetLabel("one 20-object template per iteration");
}
BENCHMARK(BM_InstantiateDestroy20)->Unit(benchmark::kMicrosecond);

void BM_PrefsWrites(benchmark::State& state) {
    const auto path =
        std::filesystem::temp_directory_path() / ("kora-bench-prefs-" + std::to_string(getpid()));
    std::filesystem::remove(path);
    {
        // The inner block destroys the store before its files are removed below.
        PrefsStore store(path.string());
        int i = 0;
        for (auto _ : state) {
            // Cycles through 64 keys, so from the 65th write on the loop overwrites existing keys.
            store.SetInt("key" + std::to_string(i % 64), i);
            ++i;
        }
        state.counters["writes_per_s"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
}
BENCHMARK(BM_PrefsWrites)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace kora

BENCHMARK_MAIN();
