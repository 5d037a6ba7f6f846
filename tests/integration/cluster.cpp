/*
 * Builds client runtimes and a room service for them, and advances them together from the test's
 * own thread. The constructor settles which service is used: a server at a given address, a UDP
 * service in this process, or an embedded one on a virtual clock. Connect, create and join calls
 * only start a request; the helpers then step frames until the client's state shows the outcome,
 * so a test that issues a request itself must step too.
 */
#include "cluster.h"

#include <chrono>
#include <thread>

#include "platform/net/enet_transport.h"
#include "platform/net/net_view.h"

namespace kora::test {

Cluster::Cluster(int clients, Options options) : options_(std::move(options)) {
    auto content =
        std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/tests/integration/content");
    net::NetworkSettings settings;
    // An address wins over the other choices: it turns `udp` on, so Step sleeps in real time, and
    // leaves `service_` null.
    if (!options_.server.empty()) {
        options_.udp = true;
        settings.server = options_.server;
    } else if (options_.udp) {
        std::string error;
        net::EnetServerOptions transport;
        // Port 0 lets the system pick a free port; the one it chose is read back below for the
        // clients' address.
        transport.port = 0;
        transport.maxPeers = 64;
        udpTransport_ = net::CreateEnetServer(transport, error);
        if (!udpTransport_) throw std::runtime_error(error);
        udpService_ = std::make_unique<net::Service>(*udpTransport_, options_.service);
        service_ = udpService_.get();
        settings.server = "127.0.0.1:" + std::to_string(net::EnetServerPort(*udpTransport_));
    } else {
        // Service and clients read the same `now_`, so latency and timeouts advance only with
        // Step. The lambdas capture `this`, so the cluster must stay at its address while they are
        // in use.
        embedded_ = std::make_shared<net::EmbeddedService>(options_.service, [this] { return now_; });
        embedded_->network().SetConditions(options_.link);
        service_ = &embedded_->service();
        settings.embedded = embedded_;
        settings.clock = [this] { return now_; };
    }
    for (int i = 0; i < clients; ++i) {
        RuntimeOptions ro;
        ro.name = "client" + std::to_string(i);
        ro.consoleLog = false;
        ro.seed = static_cast<uint64_t>(i + 1);
        ro.content = content;
        runtimes_.push_back(std::make_unique<Runtime>(ro));
        Runtime::Scope scope(*runtimes_.back());
        auto& client = runtimes_.back()->Service<net::NetworkClient>();
        client.SetSettings(settings);
        client.SetNickName("player" + std::to_string(i));
        GameObject* holder = runtimes_.back()->CreateGameObject("Recorder");
        // Keeps the recorder across the scene load in LoadArena, so one journal covers the whole
        // test.
        DontDestroyOnLoad(holder);
        auto* recorder = holder->AddComponent<NetRecorder>();
        client.AddCallbackTarget(recorder);
        clients_.push_back(&client);
        recorders_.emplace_back(recorder);
    }
}

Cluster::~Cluster() {
    // Clients disconnect with their own runtime current, and the runtimes go while the service
    // members still exist, since members are destroyed after this body.
    for (int i = 0; i < size(); ++i)
        With(i, [](net::NetworkClient& c) { c.Disconnect(); });
    runtimes_.clear();
}

void Cluster::Step(int frames) {
    for (int f = 0; f < frames; ++f) {
        if (options_.udp)
            std::this_thread::sleep_for(std::chrono::duration<double>(options_.udpFrameSeconds));
        else
            now_ += options_.dt;
        // The UDP service ticks ahead of the clients, so what they send in this frame is handled
        // in the next one at the earliest.
        if (udpService_) udpService_->Tick();
        for (auto& rt : runtimes_)
            rt->Tick(options_.dt);
    }
}

bool Cluster::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int f = 0; f < maxFrames; ++f) {
        if (done()) return true;
        Step();
    }
    return done();
}

bool Cluster::ConnectAll() {
    for (int i = 0; i < size(); ++i)
        With(i, [](net::NetworkClient& c) { c.ConnectUsingSettings(); });
    return StepUntil([&] {
        for (auto* c : clients_)
            if (!c->IsConnectedAndReady()) return false;
        return true;
    });
}

bool Cluster::Create(int i, const std::string& room, const net::RoomOptions& options) {
    With(i, [&](net::NetworkClient& c) { c.CreateRoom(room, options); });
    // The first check runs before any step, so it relies on CreateRoom having entered Joining
    // already. Leaving that state ends the wait on success and failure alike, and InRoom tells
    // them apart.
    return StepUntil([&] { return client(i).State() != net::ClientState::Joining; }) && client(i).InRoom();
}

bool Cluster::Join(int i, const std::string& room, const std::string& secret) {
    With(i, [&](net::NetworkClient& c) { c.JoinRoom(room, secret); });
    return StepUntil([&] { return client(i).State() != net::ClientState::Joining; }) && client(i).InRoom();
}

bool Cluster::Gather(const std::string& room, const net::RoomOptions& options) {
    if (!Create(0, room, options)) return false;
    for (int i = 1; i < size(); ++i)
        if (!Join(i, room)) return false;
    // Everyone has seen everyone.
    return StepUntil([&] {
        for (auto* c : clients_)
            if (c->PlayerCount() != size()) return false;
        return true;
    });
}

void Cluster::LoadArena(int i) {
    Runtime::Scope scope(runtime(i));
    runtime(i).scenes().LoadSceneNow("NetArena");
}

size_t Cluster::LogCount(int i, const std::string& text) {
    size_t n = 0;
    for (const auto& line : runtime(i).log().captured())
        n += line.text.find(text) != std::string::npos;
    return n;
}

}  // namespace kora::test
