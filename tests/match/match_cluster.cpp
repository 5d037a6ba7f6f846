/*
 * Runs several client runtimes in one process against a single embedded room service, all reading
 * one virtual clock that moves only when frames are stepped. The constructor builds the service
 * first, then gives each runtime its network settings and loads the menu scene. Work on a client
 * happens inside that runtime's scope, because singletons and services are looked up through the
 * current one. Tests usually enter a room, open the map and then step frames until a condition
 * holds.
 */
#include "match_cluster.h"

#include "core/game_data.h"
#include "core/properties_keys.h"

namespace kora::test {

void LobbyStandIn::OnJoinedRoom() {
    // Hold the room's messages until the map's game manager resumes them, as the lobby does.
    net::NetworkClient::Get().SetMessageQueueRunning(false);
}

MatchCluster::MatchCluster(int clients, float dt, double latency) : dt_(dt) {
    auto content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/content");
    // The service and the clients read the same now_ through captured this, so their timing
    // follows the stepped frames and not real time.
    embedded_ = std::make_shared<net::EmbeddedService>(net::ServiceOptions{}, [this] { return now_; });
    embedded_->network().SetConditions(net::LinkConditions{latency, 0.0, 0.0});
    net::NetworkSettings settings;
    settings.embedded = embedded_;
    settings.clock = [this] { return now_; };
    for (int i = 0; i < clients; ++i) {
        RuntimeOptions ro;
        ro.name = "client" + std::to_string(i);
        ro.consoleLog = false;
        // Seeds differ per client but repeat between runs: client 0 gets 1, client 1 gets 2.
        ro.seed = static_cast<uint64_t>(i + 1);
        ro.content = content;
        runtimes_.push_back(std::make_unique<Runtime>(ro));
        Runtime::Scope scope(*runtimes_.back());
        auto& client = runtimes_.back()->Service<net::NetworkClient>();
        // The lobby in MainMenu connects by itself with the catalogue's version; the cluster's own connection
        // must see the same rooms, whichever comes first.
        if (const gx_GameData* data = gx_GameData::Instance()) settings.appVersion = data->GameVersion;
        client.SetSettings(settings);
        client.SetNickName("player" + std::to_string(i));
        runtimes_.back()->scenes().LoadSceneNow("MainMenu");
        // Kept across scene loads because the network client holds this component as a callback
        // target and the map is loaded later.
        GameObject* lobby = runtimes_.back()->CreateGameObject("LobbyStandIn");
        DontDestroyOnLoad(lobby);
        client.AddCallbackTarget(lobby->AddComponent<LobbyStandIn>());
        clients_.push_back(&client);
    }
    frozen_.assign(runtimes_.size(), false);
}

MatchCluster::~MatchCluster() {
    // Clients disconnect while their runtimes still exist; clients_ holds plain pointers to
    // services those runtimes own.
    for (int i = 0; i < size(); ++i)
        With(i, [&] { client(i).Disconnect(); });
    runtimes_.clear();
}

void MatchCluster::SetConditions(const net::LinkConditions& conditions) {
    embedded_->network().SetConditions(conditions);
}

void MatchCluster::Step(int frames) {
    for (int f = 0; f < frames; ++f) {
        // Time moves once per frame, before any tick, so all clients see the same instant. A
        // frozen client misses its ticks, and after thawing it still gets a single dt_ per frame,
        // not the time it missed.
        now_ += dt_;
        for (size_t i = 0; i < runtimes_.size(); ++i)
            if (!frozen_[i]) runtimes_[i]->Tick(dt_);
    }
}

// The condition is tested before each step and once more after the last, so one already true costs
// no frames. At the default dt of 0.02, 2000 frames are 40 virtual seconds.
bool MatchCluster::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int f = 0; f < maxFrames; ++f) {
        if (done()) return true;
        Step();
    }
    return done();
}

bool MatchCluster::Enter(int i, const RoomSetup& setup, const std::string& room) {
    net::NetworkClient& c = client(i);
    With(i, [&] { c.ConnectUsingSettings(); });
    if (!StepUntil([&] { return c.IsConnectedAndReady(); })) return false;
    // Client 0 creates the room, so it has to enter before the others can join it.
    if (i == 0) {
        net::RoomOptions options;
        options.MaxPlayers = setup.maxPlayers;
        options.CustomRoomProperties = {
            {std::string(PropertiesKeys::TimeRoomKey), setup.timeRoom},
            {std::string(PropertiesKeys::GameModeKey), setup.mode},
            {std::string(PropertiesKeys::SceneNameKey), setup.map},
            {std::string(PropertiesKeys::RoomRoundKey), static_cast<int32_t>(setup.style)},
            {std::string(PropertiesKeys::TeamSelectionKey), setup.autoTeam},
            {std::string(PropertiesKeys::CustomSceneName), setup.map},
            {std::string(PropertiesKeys::RoomMaxKills), setup.maxKills},
            {std::string(PropertiesKeys::RoomFriendlyFire), false},
            {std::string(PropertiesKeys::MaxPing), setup.maxPing},
            {std::string(PropertiesKeys::RoomPassworld), std::string()},
            {std::string(PropertiesKeys::WithBotsKey), setup.withBots}};
        for (std::string_view key : PropertiesKeys::LobbyKeys)
            options.CustomRoomPropertiesForLobby.emplace_back(key);
        With(i, [&] { c.CreateRoom(room, options); });
    } else {
        With(i, [&] { c.JoinRoom(room); });
    }
    // Waiting for the end of Joining, not for InRoom, lets a refused join return false without
    // using up all the frames.
    return StepUntil([&] { return c.State() != net::ClientState::Joining; }) && c.InRoom();
}

void MatchCluster::LoadMap(int i, const std::string& map) {
    With(i, [&] { runtime(i).scenes().LoadSceneNow(map); });
}

bool MatchCluster::StartAll(const RoomSetup& setup, int n) {
    if (n < 0) n = size();
    // Everyone is in before the master's clock starts: a short round closes the room at once.
    for (int i = 0; i < n; ++i)
        if (!Enter(i, setup)) return false;
    for (int i = 0; i < n; ++i) {
        LoadMap(i, setup.map);
        // Every unfrozen client ticks here, so those with the map already open keep running while
        // later ones load.
        Step(5);
    }
    return true;
}

size_t MatchCluster::LogCount(int i, const std::string& text) {
    size_t n = 0;
    // Counts matching lines, not occurrences: a line holding the text twice adds one.
    for (const auto& line : runtime(i).log().captured())
        n += line.text.find(text) != std::string::npos;
    return n;
}

}  // namespace kora::test
