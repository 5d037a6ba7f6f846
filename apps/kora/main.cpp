// The game's main job, headless for now. Without --mode it opens the lobby scene and ticks it for the
// requested time. With --mode it plays one match: every client (one runtime each, --clients of them) leaves
// the lobby scene for the room, plays the round to its end, reads its result screen and returns to the lobby.

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "core/game_data.h"
#include "match_job.h"
#include "platform/engine/engine.h"
#include "platform/net/embedded_service.h"
#include "platform/net/network_client.h"

namespace {

struct Options {
    bool headless = true;
    double seconds = 0;  // 0: until the game asks to quit (or the match job ends)
    uint64_t seed = 1;
    int fps = 60;
    bool fast = false;  // tick the virtual clock without waiting for the real one
    std::string content = kora::ContentLibrary::DefaultRoot();
    std::string prefs;
    std::string scene = "MainMenu";
    std::string logFile;
    std::string mode;  // empty: no match
    std::string map;
    int roundTime = 0;
    int clients = 1;
    std::string server;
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
    app.add_option("--scene", o.scene, "Scene to open (the lobby)");
    app.add_option("--log-file", o.logFile, "Also append the log to this file");
    app.add_option("--mode", o.mode, "Play one match of this game mode")
        ->check(CLI::IsMember({"TDM", "FFA", "CTF", "DM"}));
    app.add_option("--map", o.map, "Map scene of the match (default: the catalogue's first)");
    app.add_option("--round-time", o.roundTime, "Round length in seconds (default: the lobby's)")
        ->check(CLI::Range(1, 86400));
    app.add_option("--clients", o.clients, "Headless players in this process")->check(CLI::Range(1, 32));
    app.add_option("--server", o.server, "HOST:PORT of a kora-server (default: the embedded service)");
    // A bad network on the embedded service's links, both ways, for every player.
    kora::net::LinkConditions link;
    double latencyMs = 0.0, jitterMs = 0.0, lossPercent = 0.0;
    app.add_option("--net-latency", latencyMs, "Embedded service: one-way delay of every link, ms")
        ->check(CLI::Range(0.0, 10000.0));
    app.add_option("--net-jitter", jitterMs, "Embedded service: extra random delay up to this, ms")
        ->check(CLI::Range(0.0, 10000.0));
    app.add_option("--net-loss", lossPercent, "Embedded service: share of unreliable packets lost, percent")
        ->check(CLI::Range(0.0, 100.0));
    CLI11_PARSE(app, argc, argv);
    link.latency = latencyMs / 1000.0;
    link.jitter = jitterMs / 1000.0;
    link.loss = lossPercent / 100.0;
    if (!o.server.empty() && (link.latency > 0 || link.jitter > 0 || link.loss > 0))
        std::fprintf(stderr,
                     "kora: --net-latency, --net-jitter and --net-loss apply to the embedded service only\n");

    // One virtual clock for the frames, the clients and the embedded service, so --fast runs stay in step.
    double now = 0.0;
    auto embedded =
        std::make_shared<kora::net::EmbeddedService>(kora::net::ServiceOptions{}, [&now] { return now; });
    embedded->network().SetConditions(link);
    auto content = std::make_shared<kora::ContentLibrary>(o.content);
    const int clients = o.mode.empty() ? 1 : o.clients;
    if (clients > 1 && o.roundTime > 0 && o.roundTime <= 30)
        std::fprintf(stderr,
                     "kora: a round of 30 s or less closes its room at once; later players may be refused\n");
    const std::string roomName = "OmbrexaRoom " + std::to_string(10 + o.seed % 989);

    std::vector<std::unique_ptr<kora::Runtime>> runtimes;
    std::vector<kora::Ref<kora::MatchJob>> jobs;
    for (int i = 0; i < clients; ++i) {
        kora::RuntimeOptions ro;
        ro.name = clients == 1 ? "kora" : "kora" + std::to_string(i + 1);
        ro.seed = o.seed + static_cast<uint64_t>(i);
        ro.content = content;
        // Extra players in one process keep their preferences in memory.
        ro.prefsPath = i > 0 ? ":memory:" : (o.prefs.empty() ? kora::PrefsStore::DefaultPath() : o.prefs);
        ro.logFile = o.logFile;
        runtimes.push_back(std::make_unique<kora::Runtime>(ro));
        kora::Runtime& runtime = *runtimes.back();
        kora::Runtime::Scope scope(runtime);
        runtime.application().targetFrameRate = o.fps;
        if (i == 0) {
            const std::filesystem::path root(o.content);
            kora::Debug::Log(kora::Format("Kora {0}: content {1} ({2} templates, {3} scenes)", KORA_VERSION,
                                          o.content, CountJson(root / "templates"),
                                          CountJson(root / "scenes")));
        }
        if (i == 0) {
            const kora::gx_GameData* data = kora::gx_GameData::Instance();
            if (data == nullptr) return 1;  // the loader logged why
            kora::Debug::Log(kora::Format("Catalogue: {0} weapons, {1} maps", data->AllWeapons.size(),
                                          data->AllScenes.size()));
        }
        if (!runtime.scenes().LoadSceneNow(o.scene)) return 1;
        kora::Debug::Log(kora::Format("Scene {0} open with {1} root objects",
                                      runtime.scenes().activeScene().name,
                                      runtime.scenes().activeScene().rootCount()));
        if (o.mode.empty()) continue;

        kora::net::NetworkSettings settings;
        settings.appVersion = "1";
        if (o.server.empty()) {
            settings.embedded = embedded;
            settings.clock = [&now] { return now; };
        } else {
            settings.server = o.server;
        }
        auto& client = runtime.Service<kora::net::NetworkClient>();
        client.SetSettings(settings);
        client.SetNickName(kora::Format("Guest {0}", kora::Random::Range(1, 9999)));
        kora::GameObject* holder = runtime.CreateGameObject("MatchJob");
        kora::DontDestroyOnLoad(holder);
        auto* job = holder->AddComponent<kora::MatchJob>();
        job->options.mode = o.mode;
        job->options.lobbyScene = o.scene;
        job->options.roomName = roomName;
        job->options.roundTime = o.roundTime;
        job->options.clients = clients;
        job->options.index = i;
        if (!o.map.empty()) {
            job->options.map = o.map;
        } else if (kora::gx_GameData* data = kora::gx_GameData::Instance();
                   data && !data->AllScenes.empty()) {
            job->options.map = data->AllScenes.front().RealSceneName;
        }
        jobs.emplace_back(job);
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto next = start;
    int64_t frames = 0;
    bool matchDone = false;
    kora::Runtime& first = *runtimes.front();
    for (;;) {
        const int fps = std::max(1, first.application().targetFrameRate);
        const float dt = 1.0f / static_cast<float>(fps);
        if (o.seconds > 0 && first.time().unscaledTime + dt * 0.5f > o.seconds) break;
        if (first.application().quitRequested) break;
        if (!jobs.empty()) {
            matchDone = true;
            for (auto& job : jobs)
                matchDone = matchDone && job && job->finished();
            if (matchDone) break;
        }
        now += dt;
        for (auto& rt : runtimes)
            rt->Tick(dt);
        ++frames;
        if (!o.fast) {
            next += std::chrono::microseconds(1000000 / fps);
            std::this_thread::sleep_until(next);
        }
    }

    int failed = 0;
    for (auto& job : jobs)
        failed += !job || job->phase() != kora::MatchJob::Phase::Done;
    for (auto& rt : runtimes) {
        kora::Runtime::Scope scope(*rt);
        if (auto* client = rt->FindService<kora::net::NetworkClient>()) client->Disconnect();
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    {
        kora::Runtime::Scope scope(first);
        if (!jobs.empty())
            kora::Debug::Log(
                kora::Format("Match job: {0} of {1} players back in the lobby", clients - failed, clients));
        kora::Debug::Log(kora::Format("Stopped after {0} frames ({1:F1} s game time, {2:F1} s wall clock)",
                                      frames, first.time().unscaledTime, wall));
    }
    for (auto it = runtimes.rbegin(); it != runtimes.rend(); ++it)
        (*it)->Quit();
    runtimes.clear();
    return failed == 0 ? 0 : 2;
}
