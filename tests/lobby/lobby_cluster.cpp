/*
 * Runs several game clients in one process, each with its own Runtime, network client and driver,
 * and advances them together frame by frame. One constructor connects them to an embedded service
 * on a simulated clock, the other to given regions in real time. Waiting is done by stepping: the
 * helpers tick every client until a condition holds or the frames run out, then act through the
 * driver and report a test failure with its reason.
 */
#include "lobby_cluster.h"

#include <chrono>
#include <thread>

namespace kora::test {

LobbyCluster::LobbyCluster(int clients, double latency) {
    auto content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/content");
    // The service and the clients read the same now_, so time passes for them only in Step(). The
    // lambdas capture this, so the cluster must stay where it was built.
    embedded_ = std::make_shared<net::EmbeddedService>(net::ServiceOptions{}, [this] { return now_; });
    embedded_->network().SetConditions(net::LinkConditions{latency, 0.0, 0.0});
    net::NetworkSettings settings;
    settings.embedded = embedded_;
    settings.clock = [this] { return now_; };
    for (int i = 0; i < clients; ++i)
        AddClient(content, settings, i);
}

// Sets neither an embedded service nor a clock, and marks the cluster as real time so that Step()
// sleeps.
LobbyCluster::LobbyCluster(int clients, std::map<std::string, std::string> regions) : realTime_(true) {
    auto content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/content");
    net::NetworkSettings settings;
    settings.regions = std::move(regions);
    for (int i = 0; i < clients; ++i)
        AddClient(content, settings, i);
}

void LobbyCluster::AddClient(const std::shared_ptr<ContentLibrary>& content,
                             const net::NetworkSettings& settings, int i) {
    {
        RuntimeOptions ro;
        ro.name = "client" + std::to_string(i);
        ro.consoleLog = false;
        // A different seed for each client, yet the same on every run: client 0 gets 1, client 1
        // gets 2.
        ro.seed = static_cast<uint64_t>(i + 1);
        ro.content = content;
        runtimes_.push_back(std::make_unique<Runtime>(ro));
        Runtime::Scope scope(*runtimes_.back());
        auto& client = runtimes_.back()->Service<net::NetworkClient>();
        // Set before the main menu is loaded below, so the scene never runs with a client that
        // lacks its settings.
        client.SetSettings(settings);
        clients_.push_back(&client);
        drivers_.push_back(std::make_unique<LobbyDriver>(*runtimes_.back()));
        runtimes_.back()->scenes().LoadSceneNow("MainMenu");
    }
}

LobbyCluster::~LobbyCluster() {
    // Disconnecting needs live runtimes. They are then cleared by hand, while the clock and the
    // service they use still exist.
    for (int i = 0; i < size(); ++i)
        With(i, [&] { client(i).Disconnect(); });
    runtimes_.clear();
}

gx_Lobby* LobbyCluster::lobby(int i) {
    return With(i, [] { return gx_Lobby::Instance(); });
}

void LobbyCluster::Step(int frames) {
    for (int f = 0; f < frames; ++f) {
        // Real connections need wall-clock time between frames, which the simulated step alone
        // would not give them.
        if (realTime_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Moved on before the ticks, so all clients see the same time within a frame.
        now_ += dt_;
        for (auto& rt : runtimes_)
            rt->Tick(dt_);
    }
}

// Tests the condition before each step and once more after the last, so a condition that already
// holds costs no frame.
bool LobbyCluster::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int f = 0; f < maxFrames; ++f) {
        if (done()) return true;
        Step();
    }
    return done();
}

bool LobbyCluster::TapWhenReady(int i, const std::string& path) {
    if (!StepUntil([&] { return driver(i).CanUse(path); })) {
        // Reported without ending the test; callers wrap the call in ASSERT_TRUE to stop there.
        ADD_FAILURE() << "client " << i << ": " << driver(i).Unusable(path);
        return false;
    }
    const bool ok = driver(i).Tap(path);
    if (!ok) ADD_FAILURE() << "client " << i << ": " << driver(i).error();
    return ok;
}

bool LobbyCluster::TypeWhenReady(int i, const std::string& path, const std::string& text) {
    if (!StepUntil([&] { return driver(i).CanUse(path); })) {
        ADD_FAILURE() << "client " << i << ": " << driver(i).Unusable(path);
        return false;
    }
    const bool ok = driver(i).Type(path, text);
    if (!ok) ADD_FAILURE() << "client " << i << ": " << driver(i).error();
    return ok;
}

bool LobbyCluster::EnterLobby(int i, const std::string& name) {
    if (!TypeWhenReady(i, MainMenuPaths::Of("PlayerName", "NameField"), name)) return false;
    // The name is accepted once the main menu's Host button can be used.
    return StepUntil([&] { return driver(i).CanUse(MainMenuPaths::Of("MainMenu", "Host")); });
}

bool LobbyCluster::Select(int i, const std::string& row, const std::string& text) {
    const std::string label = MainMenuPaths::Of("Host", row + "Text");
    // Reads the label before tapping, so a row that is already right is left alone. A choice up to
    // 15 taps away is found.
    for (int tries = 0; tries < 16; ++tries) {
        if (Text(i, label) == text) return true;
        if (!TapWhenReady(i, MainMenuPaths::Of("Host", row + "Next"))) return false;
    }
    ADD_FAILURE() << "client " << i << ": " << row << " never showed \"" << text << "\", last \""
                  << Text(i, label) << "\"";
    return false;
}

bool LobbyCluster::Active(int i, const std::string& path) {
    GameObject* go = driver(i).Resolve(path);
    return go != nullptr && go->activeInHierarchy();
}

size_t LobbyCluster::LogCount(int i, const std::string& text) {
    size_t n = 0;
    for (const auto& line : runtime(i).log().captured())
        n += line.text.find(text) != std::string::npos;
    return n;
}

}  // namespace kora::test
