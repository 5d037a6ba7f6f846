/*
 * Builds one runtime per nickname, points each runtime's network client at the same embedded
 * service, and drives them all from one counter that only Step moves. With opens a runtime's scope
 * before it calls code on that client, Step ticks the runtimes in index order, and Gather uses
 * both to connect, create and join a room. Virtual time stands still between steps, so a test that
 * waits for an event has to step.
 */
#pragma once
// Several client runtimes in one room of an in-process room service, on one virtual clock.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "platform/net/embedded_service.h"
#include "platform/net/network_client.h"

namespace kora::test {

class RoomCluster {
  public:
    explicit RoomCluster(std::vector<std::string> nicks)
        : embedded_(std::make_shared<net::EmbeddedService>(net::ServiceOptions{}, [this] { return now_; })) {
        for (const std::string& nick : nicks) {
            runtimes_.push_back(std::make_unique<Runtime>(CoreOptions(nick)));
            // NetworkClient::Get() names no runtime, so this scope must be open for it to reach
            // the client of the runtime just built.
            Runtime::Scope scope(*runtimes_.back());
            net::NetworkSettings settings;
            settings.embedded = embedded_;
            // The clock captures this, so the cluster must stay at one address while its clients
            // live.
            settings.clock = [this] { return now_; };
            auto& client = net::NetworkClient::Get();
            client.SetSettings(settings);
            client.SetNickName(nick);
        }
    }
    ~RoomCluster() {
        for (auto& rt : runtimes_) {
            Runtime::Scope scope(*rt);
            net::NetworkClient::Get().Disconnect();
        }
    }

    Runtime& runtime(int i) { return *runtimes_[static_cast<size_t>(i)]; }
    net::NetworkClient& client(int i) { return runtime(i).Service<net::NetworkClient>(); }
    template <class F>
    auto With(int i, F&& fn) {
        Runtime::Scope scope(runtime(i));
        return fn(client(i));
    }

    void Step(int frames = 1) {
        for (int f = 0; f < frames; ++f) {
            now_ += kDt;
            for (auto& rt : runtimes_)
                rt->Tick(kDt);
        }
    }
    // Tests done before each step, so a condition that already holds costs no frame. The default
    // of 600 frames is 10 virtual seconds.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int f = 0; f < maxFrames && !done(); ++f)
            Step();
        return done();
    }

    // Connects everyone; client 0 creates `room` with `properties`, the others join; true once all see all.
    bool Gather(const std::string& room, net::ValueTable properties = {}) {
        for (int i = 0; i < size(); ++i)
            With(i, [](net::NetworkClient& c) { c.ConnectUsingSettings(); });
        if (!StepUntil([&] { return All([](net::NetworkClient& c) { return c.IsConnectedAndReady(); }); }))
            return false;
        net::RoomOptions options;
        options.CustomRoomProperties = std::move(properties);
        With(0, [&](net::NetworkClient& c) { c.CreateRoom(room, options); });
        // The room has to exist before the others ask to join it by name.
        if (!StepUntil([&] { return client(0).InRoom(); })) return false;
        for (int i = 1; i < size(); ++i)
            With(i, [&](net::NetworkClient& c) { c.JoinRoom(room); });
        return StepUntil(
            [&] { return All([&](net::NetworkClient& c) { return c.PlayerCount() == size(); }); });
    }

    int size() const { return static_cast<int>(runtimes_.size()); }

  private:
    static constexpr float kDt = 1.0f / 60.0f;
    bool All(const std::function<bool(net::NetworkClient&)>& pred) {
        for (int i = 0; i < size(); ++i)
            if (!pred(client(i))) return false;
        return true;
    }

    // Members are destroyed in reverse order, so the runtimes go before the service and the time
    // their clocks read.
    double now_ = 0.0;
    std::shared_ptr<net::EmbeddedService> embedded_;
    std::vector<std::unique_ptr<Runtime>> runtimes_;
};

}  // namespace kora::test
