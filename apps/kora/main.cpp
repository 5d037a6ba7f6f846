// The game's main job. Headless for now: loads the content, opens the lobby scene and ticks it from a real
// clock for the requested time.

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/engine/engine.h"

namespace {

struct Options {
    bool headless = true;
    double seconds = 0;  // 0: until the game asks to quit
    uint64_t seed = 1;
    int fps = 60;
    bool fast = false;  // tick the virtual clock without waiting for the real one
    std::string content = kora::ContentLibrary::DefaultRoot();
    std::string prefs;
    std::string scene = "Lobby";
    std::string logFile;
};

size_t CountJson(const std::filesystem::path& dir) {
    std::error_code ec;
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        n += entry.path().extension() == ".json";
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"Kora: a multiplayer first-person shooter"};
    app.add_flag("--headless", o.headless, "Run without a window (the only mode so far)");
    app.add_option("--seconds", o.seconds, "Stop after this much game time (0: until the game quits)");
    app.add_option("--seed", o.seed, "Seed of the random generator");
    app.add_option("--fps", o.fps, "Frames per second of the clock")->check(CLI::Range(1, 1000));
    app.add_flag("--fast", o.fast, "Do not wait for the real clock between frames");
    app.add_option("--content", o.content, "Content folder")->check(CLI::ExistingDirectory);
    app.add_option("--prefs", o.prefs, "Preference store file (default: under the user's data folder)");
    app.add_option("--scene", o.scene, "Scene to open");
    app.add_option("--log-file", o.logFile, "Also append the log to this file");
    CLI11_PARSE(app, argc, argv);

    kora::RuntimeOptions ro;
    ro.name = "kora";
    ro.seed = o.seed;
    ro.content = std::make_shared<kora::ContentLibrary>(o.content);
    ro.prefsPath = o.prefs.empty() ? kora::PrefsStore::DefaultPath() : o.prefs;
    ro.logFile = o.logFile;
    kora::Runtime runtime(ro);
    kora::Runtime::Scope scope(runtime);
    runtime.application().targetFrameRate = o.fps;

    const std::filesystem::path root(o.content);
    kora::Debug::Log(kora::Format("Kora {0}: content {1} ({2} templates, {3} scenes)", KORA_VERSION,
                                  o.content, CountJson(root / "templates"), CountJson(root / "scenes")));
    if (!runtime.scenes().LoadSceneNow(o.scene)) return 1;
    kora::Debug::Log(kora::Format("Scene {0} open with {1} root objects", runtime.scenes().activeScene().name,
                                  runtime.scenes().activeScene().rootCount()));

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto next = start;
    int64_t frames = 0;
    for (;;) {
        const int fps = std::max(1, runtime.application().targetFrameRate);
        const float dt = 1.0f / static_cast<float>(fps);
        if (o.seconds > 0 && runtime.time().unscaledTime + dt * 0.5f > o.seconds) break;
        if (runtime.application().quitRequested) break;
        runtime.Tick(dt);
        ++frames;
        if (!o.fast) {
            next += std::chrono::microseconds(1000000 / fps);
            std::this_thread::sleep_until(next);
        }
    }
    runtime.Quit();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    kora::Debug::Log(kora::Format("Stopped after {0} frames ({1:F1} s game time, {2:F1} s wall clock)",
                                  frames, runtime.time().unscaledTime, wall));
    return 0;
}
