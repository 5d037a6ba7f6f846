#include "match_job.h"

#include "core/game_data.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "match/game_finish.h"
#include "match/game_manager.h"
#include "match/room_menu.h"
#include "match/round_time.h"
#include "platform/engine/string_format.h"
#include "platform/net/network_client.h"

namespace kora {
namespace {

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

const SceneInfo* FindScene(const gx_GameData& data, const std::string& name) {
    for (const SceneInfo& s : data.AllScenes)
        if (s.RealSceneName == name) return &s;
    return nullptr;
}

}  // namespace

void MatchJob::Start() {
    Client().AddCallbackTarget(this);
    gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr) return Fail("the catalogue is missing");
    if (!Client().ConnectUsingSettings()) Fail("cannot connect");
}

void MatchJob::OnDestroy() {
    if (Runtime::Current() != nullptr) Client().RemoveCallbackTarget(this);
}

void MatchJob::Fail(const std::string& why) {
    Debug::LogError("Match job failed: " + why);
    phase_ = Phase::Failed;
}

void MatchJob::OnConnectedToMaster() {
    if (phase_ != Phase::Connecting) return;
    phase_ = Phase::Joining;
    CreateOrJoin();
}

void MatchJob::OnDisconnected(net::DisconnectCause cause) {
    if (!finished()) Fail(std::string("disconnected: ") + net::DisconnectCauseName(cause));
}

void MatchJob::CreateOrJoin() {
    if (options.index != 0) {
        Client().JoinRoom(options.roomName);
        return;
    }
    gx_GameData* data = gx_GameData::Instance();
    const SceneInfo* scene = FindScene(*data, options.map);
    net::RoomOptions room;
    room.MaxPlayers = std::max(6, options.clients);
    room.IsOpen = true;
    room.IsVisible = true;
    room.CleanupCacheOnLeave = true;
    room.PublishUserId = true;
    // The lobby's first choices, with the job's mode, map and round time.
    room.CustomRoomProperties = {
        {std::string(PropertiesKeys::TimeRoomKey), options.roundTime > 0 ? options.roundTime : 600},
        {std::string(PropertiesKeys::GameModeKey), options.mode},
        {std::string(PropertiesKeys::SceneNameKey), options.map},
        {std::string(PropertiesKeys::RoomRoundKey), static_cast<int32_t>(RoundStyle::OneMacht)},
        {std::string(PropertiesKeys::TeamSelectionKey), false},
        {std::string(PropertiesKeys::CustomSceneName), scene != nullptr ? scene->ShowName : options.map},
        {std::string(PropertiesKeys::RoomMaxKills), 50},
        {std::string(PropertiesKeys::RoomFriendlyFire), false},
        {std::string(PropertiesKeys::MaxPing), 0},
        {std::string(PropertiesKeys::RoomPassworld), std::string()},
        {std::string(PropertiesKeys::WithBotsKey), false}};  // bots are not in this build
    for (std::string_view key : PropertiesKeys::LobbyKeys)
        room.CustomRoomPropertiesForLobby.emplace_back(key);
    // The match's settings and its round reference are the master's to write; team scores stay open to
    // every player's compare-and-set.
    room.MasterClientKeys = room.CustomRoomPropertiesForLobby;
    room.MasterClientKeys.emplace_back(gx_RoundTime::StartTimeKey);
    Client().CreateRoom(options.roomName, room);
}

void MatchJob::OnCreateRoomFailed(net::ReturnCode code, const std::string&) {
    Fail(std::string("room not created: ") + net::ReturnCodeName(code));
}

void MatchJob::OnJoinRoomFailed(net::ReturnCode, const std::string&) {
    // The first player may not have created the room yet.
    Invoke("Retry", 0.25f, [this] {
        if (phase_ == Phase::Joining) CreateOrJoin();
    });
}

void MatchJob::OnJoinedRoom() {
    // As the lobby: hold the room's messages until the map's game manager resumes them.
    Client().SetMessageQueueRunning(false);
    phase_ = Phase::Waiting;
    Debug::Log(Format("Joined room {0} as {1}", Client().RoomName(), Client().NickName()));
}

void MatchJob::OpenMap() {
    phase_ = Phase::Playing;
    SceneManager::LoadScene(options.map);
}

void MatchJob::ChooseTeam() {
    gx_RoomMenu* menu = gx_RoomMenu::Instance();
    if (menu == nullptr) return;
    teamChosen_ = true;
    const int team = options.mode == "FFA" ? 0 : (options.index % 2 == 0 ? 1 : 2);
    menu->JoinTeam(team);
    Debug::Log(Format("{0} chose team {1}", Client().NickName(),
                      team == 0 ? "All" : (team == 1 ? "Delta" : "Recon")));
}

void MatchJob::Update() {
    switch (phase_) {
        case Phase::Waiting:
            OpenMap();
            return;
        case Phase::Playing: {
            if (SceneManager::GetActiveScene().name != options.map) return;
            if (!teamChosen_) ChooseTeam();
            gx_GameFinish* screen = gx_GameFinish::Instance();
            if (screen == nullptr || !screen->Content || !screen->Content->activeSelf()) return;
            if (!resultSeen_) {
                resultSeen_ = true;
                resultAt_ = Time::unscaledTime();
                const auto& f = screen->figures;
                Debug::Log(
                    Format("Result {0}: kills {1}, deaths {2}, score {3}, time {4}, total {5}, coins {6}",
                           Client().NickName(), f.kills, f.deaths, f.score,
                           gx_GameFinish::TimePlayedClock(f.timePlayed), f.total, f.coins));
                // What this player's client holds of everyone, so runs can check that all clients agree.
                const net::ValueTable& room = Client().RoomProperties();
                std::string standings =
                    Format("teams {0}-{1}", PropertyValues::Int(room, PropertiesKeys::Team1Score),
                           PropertyValues::Int(room, PropertiesKeys::Team2Score));
                for (const net::Player& p : Client().PlayerList()) {
                    const net::ValueTable& t = p.CustomProperties();
                    standings += Format("; {0} {1} kills {2} deaths {3} score {4}", p.NickName(),
                                        PropertyValues::String(t, PropertiesKeys::TeamKey).value_or("?"),
                                        PropertyValues::Int(t, PropertiesKeys::KillsKey),
                                        PropertyValues::Int(t, PropertiesKeys::DeathsKey),
                                        PropertyValues::Int(t, PropertiesKeys::ScoreKey));
                }
                Debug::Log(Format("Standings seen by {0}: {1}", Client().NickName(), standings));
            }
            if (Time::unscaledTime() - resultAt_ >= options.leaveAfter) {
                phase_ = Phase::Leaving;
                screen->GoToLobby();
            }
            return;
        }
        case Phase::Leaving: {
            const gx_GameData* data = gx_GameData::Instance();
            const std::string& lobby = data != nullptr ? data->MainMenuScene : options.lobbyScene;
            if (SceneManager::GetActiveScene().name == lobby && !Client().InRoom()) {
                Debug::Log(Format("Back in the lobby: {0}", Client().NickName()));
                phase_ = Phase::Done;
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace kora
