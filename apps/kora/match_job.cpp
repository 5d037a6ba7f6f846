#include "match_job.h"

#include "bots/ai_mananger.h"
#include "core/game_data.h"
#include "core/match_types.h"
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "match/game_finish.h"
#include "match/game_manager.h"
#include "match/room_menu.h"
#include "match/room_settings.h"
#include "match/round_time.h"
#include "platform/engine/string_format.h"
#include "platform/net/network_client.h"
#include "player/player_damage_manager.h"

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

std::string Seconds(float s) {
    return Format("{0} s", static_cast<int>(s + 0.5f));
}

}  // namespace

void MatchJob::Start() {
    Client().AddCallbackTarget(this);
    SetPhase(Phase::Connecting);
    gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr) return Fail("the catalogue could not be loaded");
    // The result screen returns to the catalogue's lobby scene; content without it stays in ours.
    lobby_ = Runtime::Get().content().Exists("scenes/" + data->MainMenuScene + ".json") ? data->MainMenuScene
                                                                                        : options.lobbyScene;
    if (!Client().ConnectUsingSettings()) Fail("cannot connect to " + options.service);
}

void MatchJob::OnDestroy() {
    if (Runtime::Current() != nullptr) Client().RemoveCallbackTarget(this);
}

void MatchJob::SetPhase(Phase phase) {
    phase_ = phase;
    phaseStart_ = Time::unscaledTime();
}

float MatchJob::InPhase() const {
    return Time::unscaledTime() - phaseStart_;
}

int MatchJob::RoundLength() const {
    return options.roundTime > 0 ? options.roundTime : MatchJobOptions::kLobbyRoundTime;
}

void MatchJob::Fail(const std::string& why) {
    if (finished()) return;
    failure_ = why;
    SetPhase(Phase::Failed);
}

void MatchJob::OnConnectedToMaster() {
    if (phase_ != Phase::Connecting) return;
    SetPhase(Phase::Joining);
    CreateOrJoin();
}

void MatchJob::OnDisconnected(net::DisconnectCause cause) {
    if (phase_ == Phase::Connecting) {
        std::string why = net::DisconnectCauseText(cause);
        if (cause == net::DisconnectCause::ConnectTimeout)
            why += Format(" ({0} s)", Client().settings().connectTimeout);
        Fail(Format("cannot connect to {0}: {1}", options.service, why));
    } else {
        Fail(Format("{0} lost the connection to {1}: {2}", Client().NickName(), options.service,
                    net::DisconnectCauseText(cause)));
    }
}

void MatchJob::CreateOrJoin() {
    if (options.index != 0) {
        Client().JoinRoom(options.roomName);
        return;
    }
    gx_GameData* data = gx_GameData::Instance();
    const SceneInfo* scene = FindScene(*data, options.map);
    net::RoomOptions room;
    room.MaxPlayers = options.maxPlayers > 0 ? options.maxPlayers : std::max(6, options.clients);
    room.IsOpen = true;
    room.IsVisible = true;
    room.CleanupCacheOnLeave = true;
    room.PublishUserId = true;
    // The lobby's first choices, with the job's mode, map and round time.
    room.CustomRoomProperties = {
        {std::string(PropertiesKeys::TimeRoomKey), RoundLength()},
        {std::string(PropertiesKeys::GameModeKey), options.mode},
        {std::string(PropertiesKeys::SceneNameKey), options.map},
        {std::string(PropertiesKeys::RoomRoundKey), static_cast<int32_t>(RoundStyle::OneMacht)},
        {std::string(PropertiesKeys::TeamSelectionKey), false},
        {std::string(PropertiesKeys::CustomSceneName), scene != nullptr ? scene->ShowName : options.map},
        {std::string(PropertiesKeys::RoomMaxKills), 50},
        {std::string(PropertiesKeys::RoomFriendlyFire), false},
        {std::string(PropertiesKeys::MaxPing), 0},
        {std::string(PropertiesKeys::RoomPassworld), std::string()},
        {std::string(PropertiesKeys::WithBotsKey), options.bots}};
    for (std::string_view key : PropertiesKeys::LobbyKeys)
        room.CustomRoomPropertiesForLobby.emplace_back(key);
    // The match's settings and its round reference are the master's to write; team scores stay open to
    // every player's compare-and-set.
    room.MasterClientKeys = room.CustomRoomPropertiesForLobby;
    room.MasterClientKeys.emplace_back(gx_RoundTime::StartTimeKey);
    Client().CreateRoom(options.roomName, room);
}

void MatchJob::OnCreateRoomFailed(net::ReturnCode code, const std::string&) {
    Fail(Format("the room \"{0}\" could not be created: {1}{2}", options.roomName, net::ReturnCodeText(code),
                code == net::ReturnCode::RoomExists ? " (another --seed names another room)" : ""));
}

void MatchJob::OnJoinRoomFailed(net::ReturnCode code, const std::string&) {
    // The first player may not have created the room yet.
    if (InPhase() >= options.joinTimeout) {
        return Fail(Format("{0} could not join the room \"{1}\" within {2}: {3}", Client().NickName(),
                           options.roomName, Seconds(options.joinTimeout), net::ReturnCodeText(code)));
    }
    Invoke("Retry", 0.25f, [this] {
        if (phase_ == Phase::Joining) CreateOrJoin();
    });
}

void MatchJob::OnJoinedRoom() {
    // As the lobby: hold the room's messages until the map's game manager resumes them.
    Client().SetMessageQueueRunning(false);
    SetPhase(Phase::Waiting);
    Debug::Log(Format("Joined room {0} as {1}", Client().RoomName(), Client().NickName()));
}

void MatchJob::OpenMap() {
    SetPhase(Phase::Playing);
    SceneManager::LoadScene(options.map);
}

void MatchJob::ChooseTeam() {
    gx_RoomMenu* menu = gx_RoomMenu::Instance();
    if (menu == nullptr) return;
    teamChosen_ = true;
    teamChosenAt_ = Time::time();
    const int team = options.mode == "FFA" ? 0 : (options.index % 2 == 0 ? 1 : 2);
    menu->JoinTeam(team);
    Debug::Log(Format("{0} chose team {1}", Client().NickName(),
                      team == 0 ? "All" : (team == 1 ? "Delta" : "Recon")));
}

void MatchJob::TakeOwnLifeWhenDue() {
    if (options.suicideAt < 0 || suicideDone_ || !teamChosen_) return;
    if (Time::time() - teamChosenAt_ < options.suicideAt) return;
    gx_GameManager* manager = gx_GameManager::Instance();
    if (manager == nullptr || !manager->OurPlayer) return;
    if (auto* health = manager->OurPlayer->GetComponent<gx_PlayerDamageManager>()) {
        suicideDone_ = true;
        health->Suicide();
    }
}

void MatchJob::MeasureWalk() {
    gx_GameManager* manager = gx_GameManager::Instance();
    GameObject* body = manager != nullptr ? manager->OurPlayer.get() : nullptr;
    if (options.wander) wander_.Update(body);
    if (body == nullptr) {
        walker_ = nullptr;
        return;
    }
    const Vector3 p = body->transform().position();
    // A new body (respawn) starts afresh; a step longer than running allows is a teleport, not a walk.
    if (walker_.get() == body) {
        const Vector3 d = p - walkerAt_;
        const float step = Vector2(d.x, d.z).magnitude();
        if (step < 1.0f) result_.walked += step;
    }
    walker_ = body;
    walkerAt_ = p;
}

void MatchJob::ReadResult() {
    const gx_GameFinish* screen = gx_GameFinish::Instance();
    const auto& f = screen->figures;
    result_.player = Client().NickName();
    result_.kills = f.kills;
    result_.deaths = f.deaths;
    result_.score = f.score;
    result_.timePlayed = f.timePlayed;
    result_.total = f.total;
    result_.coins = f.coins;
    const gx_GameManager* manager = gx_GameManager::Instance();
    result_.team = std::string(NameOf(manager != nullptr ? manager->LocalPlayerTeam : Team::None));
    if (gx_RoomSettings* settings = gx_RoomSettings::Instance()) result_.winner = settings->GetWinnerName();
    const net::ValueTable& room = Client().RoomProperties();
    result_.team1Score = PlayerProperties::GetRoomScore(room, Team::Delta);
    result_.team2Score = PlayerProperties::GetRoomScore(room, Team::Recon);
    // What this player's client holds of everyone, so runs can check that all clients agree.
    std::string standings = Format("teams {0}-{1}", PropertyValues::Int(room, PropertiesKeys::Team1Score),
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
    if (gx_AIMananger* bots = gx_AIMananger::Instance())
        for (const auto& r : bots->BotsStatistics)
            result_.bots.push_back(
                {r->Name, PlayerProperties::GetTeamName(r->Team), r->Kills, r->Deaths, r->Score});
}

void MatchJob::Play() {
    const float now = Time::unscaledTime();
    const std::string& active = SceneManager::GetActiveScene().name;
    const bool inMap = active == options.map;  // a load that fails is the caller's to see
    if (inMap && !teamChosen_) ChooseTeam();
    if (inMap) TakeOwnLifeWhenDue();
    if (inMap && options.fight) fight_.Step();
    if (inMap) MeasureWalk();
    gx_GameFinish* screen = inMap ? gx_GameFinish::Instance() : nullptr;
    const bool shown = screen != nullptr && screen->Content && screen->Content->activeSelf();
    if (!shown) {
        // A match that waits for players when all of the job's are in waits for nobody.
        const gx_GameManager* manager = inMap ? gx_GameManager::Instance() : nullptr;
        const bool waiting = manager != nullptr && manager->GameMatchState == MatchState::Waiting &&
                             Client().PlayerCount() >= options.clients;
        if (!waiting) {
            waitingSince_ = -1;
        } else if (waitingSince_ < 0) {
            waitingSince_ = now;
        } else if (now - waitingSince_ >= options.waitingTimeout) {
            return Fail(
                Format("the {0} match on {1} still waits for players after {2} ({3} in the room, it "
                       "needs {4} and both teams filled): run it with --clients {4} or more",
                       options.mode, options.map, Seconds(options.waitingTimeout), Client().PlayerCount(),
                       std::max(2, manager->WaitingPlayersAmount)));
        }
        const float limit = static_cast<float>(RoundLength()) + options.roundMargin;
        if (InPhase() < limit) return;
        if (inMap) {
            Fail(Format("the round on {0} did not end within {1} of the map opening (round time {2})",
                        options.map, Seconds(limit), Seconds(static_cast<float>(RoundLength()))));
        } else {
            Fail(Format("{0} is in the scene {1}, not on the map {2}, {3} after opening it",
                        Client().NickName(), active, options.map, Seconds(limit)));
        }
        return;
    }
    if (!resultSeen_) {
        resultSeen_ = true;
        resultAt_ = now;
        ReadResult();
        if (options.fight) {
            fight_.Release();
            Debug::Log(fight_.Figures());
        }
    }
    if (now - resultAt_ >= options.leaveAfter) {
        SetPhase(Phase::Leaving);
        screen->GoToLobby();
    }
}

void MatchJob::Update() {
    switch (phase_) {
        case Phase::Waiting:
            OpenMap();
            return;
        case Phase::Playing:
            Play();
            return;
        case Phase::Leaving: {
            if (SceneManager::GetActiveScene().name == lobby_ && !Client().InRoom()) {
                Debug::Log(Format("Back in the lobby: {0}", Client().NickName()));
                SetPhase(Phase::Done);
            } else if (InPhase() >= options.leaveTimeout) {
                Fail(Format("{0} did not get back to the lobby within {1} of leaving the match",
                            Client().NickName(), Seconds(options.leaveTimeout)));
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace kora
