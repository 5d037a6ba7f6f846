#pragma once
// Several client runtimes on one embedded room service and one virtual clock, on the game's own content,
// with helpers to gather them in a room and open the map as the lobby does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "match/game_finish.h"
#include "match/game_manager.h"
#include "match/room_menu.h"
#include "match/room_settings.h"
#include "match/round_time.h"
#include "match/ui_references.h"
#include "platform/engine/engine.h"
#include "platform/net/callbacks.h"
#include "platform/net/embedded_service.h"
#include "platform/net/network_client.h"

namespace kora::test {

// Pauses the room's messages on joining, as the lobby does before it loads the map.
class LobbyStandIn : public Component, public net::IMatchmakingCallbacks {
  public:
    void OnJoinedRoom() override;
};

struct RoomSetup {
    std::string mode = "TDM";
    int timeRoom = 600;
    int maxKills = 50;
    RoundStyle style = RoundStyle::OneMacht;
    bool autoTeam = false;
    std::string map = "Harbor";
    int maxPing = 0;  // the room's ping limit in ms; below 1 no limit
    bool withBots = false;
    int maxPlayers = 8;
};

class MatchCluster {
  public:
    explicit MatchCluster(int clients, float dt = 0.02f, double latency = 0.0);
    ~MatchCluster();

    int size() const { return static_cast<int>(runtimes_.size()); }
    Runtime& runtime(int i) { return *runtimes_[static_cast<size_t>(i)]; }
    net::NetworkClient& client(int i) { return *clients_[static_cast<size_t>(i)]; }
    double now() const { return now_; }

    template <class F>
    auto With(int i, F&& fn) {
        Runtime::Scope scope(runtime(i));
        return fn();
    }
    template <class T>
    T* Get(int i) {
        return With(i, [] { return T::Instance(); });
    }
    gx_GameManager& gm(int i) { return *Get<gx_GameManager>(i); }
    gx_RoundTime& clock(int i) { return *Get<gx_RoundTime>(i); }
    gx_RoomSettings& settings(int i) { return *Get<gx_RoomSettings>(i); }
    gx_RoomMenu& menu(int i) { return *Get<gx_RoomMenu>(i); }
    gx_UIReferences& hud(int i) { return *Get<gx_UIReferences>(i); }

    void Step(int frames = 1);
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / dt_ + 0.5f)); }
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 2000);

    // Client i connects and joins (client 0 creates) the room with the lobby's properties, without a scene.
    bool Enter(int i, const RoomSetup& setup, const std::string& room = "R");
    // Pauses the queue and opens the map, as the lobby does once inside the room.
    void LoadMap(int i, const std::string& map = "Harbor");
    // Enter + LoadMap for clients [0, n), letting each settle before the next.
    bool StartAll(const RoomSetup& setup, int n = -1);
    // As the HUD's join buttons do: the menu's panels close with the join.
    void JoinTeam(int i, int id) {
        With(i, [&] { hud(i).JoinTeam(id); });
    }

    // The loopback link's latency, jitter and loss from now on (loss touches only the unreliable channel).
    void SetConditions(const net::LinkConditions& conditions);

    // A frozen client is not ticked while the clock runs on: a stalled or crashed device.
    void Freeze(int i, bool frozen) { frozen_[static_cast<size_t>(i)] = frozen; }

    size_t LogCount(int i, const std::string& text);
    std::string ActiveScene(int i) { return runtime(i).scenes().activeScene().name; }

  private:
    float dt_;
    double now_ = 0.0;
    std::shared_ptr<net::EmbeddedService> embedded_;
    std::vector<std::unique_ptr<Runtime>> runtimes_;
    std::vector<net::NetworkClient*> clients_;
    std::vector<bool> frozen_;
};

}  // namespace kora::test
