#pragma once
// Players in the lobby scene: one runtime each on one embedded room service and one virtual clock, each
// with a LobbyDriver that taps the MainMenu controls as a player would.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lobby/lobby.h"
#include "platform/engine/engine.h"
#include "platform/net/embedded_service.h"
#include "platform/net/network_client.h"
#include "support/lobby_driver.h"

namespace kora::test {

// Scene paths of the MainMenu controls the tests use.
struct MainMenuPaths {
    static constexpr const char* W = "LobbyCanvas/Windows/";
    static std::string Window(const std::string& name) { return W + name; }
    static std::string Of(const std::string& window, const std::string& control) {
        return W + window + "/" + control;
    }
    static std::string Panel(const std::string& name) { return "LobbyCanvas/" + name; }
};

class LobbyCluster {
  public:
    explicit LobbyCluster(int clients, double latency = 0.0);
    // Clients of real servers: `regions` maps tokens to "host:port"; frames follow the wall clock a little
    // so the servers' replies arrive while the virtual frames run.
    LobbyCluster(int clients, std::map<std::string, std::string> regions);
    ~LobbyCluster();

    int size() const { return static_cast<int>(runtimes_.size()); }
    Runtime& runtime(int i) { return *runtimes_[static_cast<size_t>(i)]; }
    net::NetworkClient& client(int i) { return *clients_[static_cast<size_t>(i)]; }
    LobbyDriver& driver(int i) { return *drivers_[static_cast<size_t>(i)]; }
    gx_Lobby* lobby(int i);

    template <class F>
    auto With(int i, F&& fn) {
        Runtime::Scope scope(runtime(i));
        return fn();
    }

    void Step(int frames = 1);
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / dt_ + 0.5f)); }
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000);
    // Waits until the control can be tapped, then taps it; fails the test naming the control otherwise.
    bool TapWhenReady(int i, const std::string& path);
    bool TypeWhenReady(int i, const std::string& path, const std::string& text);

    // Accepts `name` in the nickname window and waits for the main menu.
    bool EnterLobby(int i, const std::string& name);
    // Steps a selector of the host window until its label reads `text`.
    bool Select(int i, const std::string& row, const std::string& text);
    std::string Text(int i, const std::string& path) { return driver(i).TextOf(path); }
    bool Active(int i, const std::string& path);
    size_t LogCount(int i, const std::string& text);
    std::string ActiveScene(int i) { return runtime(i).scenes().activeScene().name; }

  private:
    void AddClient(const std::shared_ptr<ContentLibrary>& content, const net::NetworkSettings& settings,
                   int i);
    float dt_ = 0.02f;
    bool realTime_ = false;
    double now_ = 0.0;
    std::shared_ptr<net::EmbeddedService> embedded_;
    std::vector<std::unique_ptr<Runtime>> runtimes_;
    std::vector<net::NetworkClient*> clients_;
    std::vector<std::unique_ptr<LobbyDriver>> drivers_;
};

}  // namespace kora::test
