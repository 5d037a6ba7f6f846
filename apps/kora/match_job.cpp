/*
 * Drives one player through a match as a state machine polled once per frame. Start registers for
 * network callbacks and sets the lobby walk going; Update then watches the client and moves the
 * phase on from connecting to done. EnterRoom copies the room's properties into members, and Play
 * works from those for the whole round: team, input, measurements, result, leaving. Errors from
 * the callbacks, the lobby screens, the social script and the time limits all end in Fail, which
 * keeps the first one and stops the walk.
 */
#include "match_job.h"

#include "bots/ai_mananger.h"
#include "core/game_data.h"
#include "core/match_types.h"
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "lobby/lobby.h"
#include "match/game_finish.h"
#include "match/game_manager.h"
#include "match/room_menu.h"
#include "match/room_settings.h"
#include "match/round_time.h"
#include "match/ui_references.h"
#include "platform/engine/find.h"
#include "platform/engine/string_format.h"
#include "platform/media/input.h"
#include "platform/net/network_client.h"
#include "player/player_damage_manager.h"
#include "social/chat_room.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"

namespace kora {
namespace {

const std::string kChatInput = "HUD/ChatInput";

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

// Adding a half before the cast rounds to the nearest second: 39.6 gives "40 s", where the cast
// alone would give 39. This holds for the non-negative times passed here.
std::string Seconds(float s) {
    return Format("{0} s", static_cast<int>(s + 0.5f));
}

}  // namespace

// An option of 0 leaves the scene's own list in place; otherwise the list shrinks to one entry. A
// missing lobby is passed over quietly, since Start fails the job for it with a message.
void MatchJob::PrepareLobby() {
    gx_Lobby* lobby = gx_Lobby::Instance();
    if (lobby == nullptr) return;
    if (options.roundTime > 0) lobby->RoomTime = {options.roundTime};
    if (options.lobby.maxPlayers > 0) lobby->maxPlayers = {options.lobby.maxPlayers};
    if (options.lobby.maxKills > 0) lobby->RoomKills = {options.lobby.maxKills};
}

void MatchJob::Start() {
    Client().AddCallbackTarget(this);
    SetPhase(Phase::Connecting);
    gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr) return Fail("the catalogue could not be loaded");
    // The result screen returns to the catalogue's lobby scene; content without it stays in ours.
    lobby_ = Runtime::Get().content().Exists("scenes/" + data->MainMenuScene + ".json") ? data->MainMenuScene
                                                                                        : options.lobbyScene;
    if (gx_Lobby::Instance() == nullptr)
        return Fail(Format("the scene {0} has no lobby to play through", options.lobbyScene));
    social_.options = options.social;
    social_.Prepare();
    // The screens work through *driver_, so the driver is made first, and both have to live as
    // long as the sequence started from Walk() runs.
    driver_ = std::make_unique<LobbyDriver>(runtime());
    screens_ = std::make_unique<LobbyScreens>(*driver_, options.lobby, options.share);
    StartSequence(screens_->Walk());
}

// Unregistering keeps the client from calling a component that is gone. Without a current Runtime
// the client is not touched at all.
void MatchJob::OnDestroy() {
    if (Runtime::Current() != nullptr) Client().RemoveCallbackTarget(this);
}

// Each change of phase restarts the clock InPhase reads. It runs on unscaled time, so a changed
// time scale does not stretch the limits.
void MatchJob::SetPhase(Phase phase) {
    phase_ = phase;
    phaseStart_ = Time::unscaledTime();
}

float MatchJob::InPhase() const {
    return Time::unscaledTime() - phaseStart_;
}

// The room's value wins over the job's option, as the room may have been set up by someone else.
// With neither above 0 the result is 600.
int MatchJob::RoundLength() const {
    if (roomRoundTime_ > 0) return roomRoundTime_;
    return options.roundTime > 0 ? options.roundTime : MatchJobOptions::kLobbyRoundTime;
}

// The first failure stays: later calls return early, also after Done, so callers may report the
// same trouble every frame. Stopping the sequences ends a lobby walk that is still under way.
void MatchJob::Fail(const std::string& why) {
    if (finished()) return;
    failure_ = why;
    SetPhase(Phase::Failed);
    StopAllSequences();
}

// What a lost connection means depends on the phase. While connecting, the message names the
// service that was not reached; while joining or playing, it is a connection lost. While leaving
// it is ignored here, and Update's leave limit decides whether the player got back.
void MatchJob::OnDisconnected(net::DisconnectCause cause) {
    // The lobby's own disconnect for a region change is part of the way.
    if (cause == net::DisconnectCause::DisconnectByClientLogic && phase_ != Phase::Playing) return;
    if (phase_ == Phase::Connecting) {
        std::string why = net::DisconnectCauseText(cause);
        if (cause == net::DisconnectCause::ConnectTimeout)
            why += Format(" ({0} s)", Client().settings().connectTimeout);
        Fail(Format("cannot connect to {0}: {1}", options.service, why));
    } else if (phase_ != Phase::Leaving) {
        Fail(Format("{0} lost the connection to {1}: {2}", Client().NickName(), options.service,
                    net::DisconnectCauseText(cause)));
    }
}

// Unlike a failed join, this does not fail the job by itself: the screens get the code, and only
// if they then report failed() does Update take over their text.
void MatchJob::OnCreateRoomFailed(net::ReturnCode code, const std::string&) {
    if (screens_) screens_->OnCreateRoomFailed(code);
}

void MatchJob::OnJoinRoomFailed(net::ReturnCode code, const std::string&) {
    Fail(Format("{0} could not join the room: {1}", Client().NickName(), net::ReturnCodeText(code)));
}

// Only logs. The phase moves on in Update, which sees InRoom() and calls EnterRoom.
void MatchJob::OnJoinedRoom() {
    Debug::Log(Format("Joined room {0} as {1}", Client().RoomName(), Client().NickName()));
}

// The room's properties override the options, since a player that joined someone else's room has
// to play that room's map and mode. Play compares the active scene with map_, so a wrong name here
// would leave it waiting for the map until the round limit.
void MatchJob::EnterRoom() {
    const net::ValueTable& room = Client().RoomProperties();
    map_ = PropertyValues::String(room, PropertiesKeys::SceneNameKey).value_or(options.map);
    mode_ = PropertyValues::String(room, PropertiesKeys::GameModeKey).value_or(options.mode);
    roomRoundTime_ = PropertyValues::Int(room, PropertiesKeys::TimeRoomKey);
    autoTeamRoom_ = PropertyValues::Bool(room, PropertiesKeys::TeamSelectionKey);
    roundsRoom_ =
        PropertyValues::Int(room, PropertiesKeys::RoomRoundKey, 1) == static_cast<int>(RoundStyle::Rounds);
    if (options.index == 0) {
        // The share is the object LobbyScreens was given in Start. Only the player with index 0,
        // the one that sets up the room, writes the name here.
        options.share->room = Client().RoomName();
        // What the screens set up, as the room carries it.
        Debug::Log(Format(
            "Room {0}: {1} on {2}, {3} players, {4} s, {5} kills, ping limit {6} ms, {7}, {8}, {9}, {10}",
            Client().RoomName(), mode_, map_, Client().RoomMaxPlayers(), roomRoundTime_,
            PropertyValues::Int(room, PropertiesKeys::RoomMaxKills),
            PropertyValues::Int(room, PropertiesKeys::MaxPing),
            autoTeamRoom_ ? "automatic teams" : "teams chosen",
            PropertyValues::Bool(room, PropertiesKeys::RoomFriendlyFire) ? "friendly fire"
                                                                         : "no friendly fire",
            roundsRoom_ ? "rounds" : "one match",
            PropertyValues::String(room, PropertiesKeys::RoomPassworld).value_or("").empty() ? "open"
                                                                                             : "private"));
    }
    if (map_ != options.map || mode_ != options.mode)
        Debug::Log(Format("{0} plays the room's {1} on {2}", Client().NickName(), mode_, map_));
    // The round limit in Play counts from this moment, so the time the map takes to load is part
    // of it.
    SetPhase(Phase::Playing);
}

// `since` is when the caller first wanted the button. The path is looked up anew on each call, and
// a running time-out also returns NotYet, so a caller has to stop on NotYet without changing the
// phase, or it would overwrite Failed.
MatchJob::Tapped MatchJob::TapBoundButton(const std::string& method, std::optional<int> argument,
                                          float since) {
    const std::string path = driver_->FindButton(method, argument);
    if (path.empty()) return Tapped::NoButton;
    if (driver_->Tap(path)) return Tapped::Tapped;
    if (Time::unscaledTime() - since >= options.lobby.controlTimeout)
        Fail(Format("{0} could not go on in the map: {1}", Client().NickName(), driver_->error()));
    return Tapped::NotYet;
}

// Teams alternate in the order players entered the room (actor numbers), so players of separate runs
// fill both teams as players of one run do.
int MatchJob::TeamByActorOrder() const {
    const int self = Client().LocalPlayer().ActorNumber();
    // Counts the players with a lower actor number, so gaps left by departed players do not
    // matter. With actors 2, 5 and 7 in the room, 5 has one before it and gets team 2, while 7 has
    // two before it and gets team 1.
    int before = 0;
    for (const net::Player& p : Client().PlayerList())
        before += p.ActorNumber() < self;
    return before % 2 == 0 ? 1 : 2;
}

// Called every frame on the map until teamChosen_ is set, so each early return means another try
// on the next frame.
void MatchJob::ChooseTeam() {
    gx_RoomMenu* menu = gx_RoomMenu::Instance();
    if (menu == nullptr) return;
    if (autoTeamRoom_) return WaitForAutomaticTeam();
    const int team = mode_ == "FFA" ? 0 : TeamByActorOrder();
    // Set once, on the first frame the button is wanted; setting it again each frame would keep
    // the control timeout from ever running out.
    if (mapOpenAt_ < 0) mapOpenAt_ = Time::unscaledTime();
    switch (TapBoundButton("JoinTeam", team, mapOpenAt_)) {
        case Tapped::NotYet:
            return;
        case Tapped::NoButton:
            // No join buttons in this map's HUD: the call they make.
            if (gx_UIReferences* hud = gx_UIReferences::Instance())
                hud->JoinTeam(team);
            else
                menu->JoinTeam(team);
            break;
        case Tapped::Tapped:
            break;
    }
    teamChosen_ = true;
    // Scaled game time, unlike the control timeout, because TakeOwnLifeWhenDue compares it with
    // Time::time().
    teamChosenAt_ = Time::time();
    Debug::Log(Format("{0} chose team {1}", Client().NickName(),
                      team == 0 ? "All" : (team == 1 ? "Delta" : "Recon")));
}

// Has no limit of its own. Play goes on past it in the same frame, so a team that is never
// assigned ends in the waiting or round limit there.
void MatchJob::WaitForAutomaticTeam() {
    const gx_GameManager* manager = gx_GameManager::Instance();
    if (manager == nullptr || manager->LocalPlayerTeam == Team::None) return;
    teamChosen_ = true;
    teamChosenAt_ = Time::time();
    Debug::Log(Format("{0} was placed in team {1}", Client().NickName(), NameOf(manager->LocalPlayerTeam)));
}

// Play calls this each frame once the result has been up long enough, until the button is tapped
// or the direct call made. Only then does the phase change, which starts the clock for the way
// back.
void MatchJob::Leave(gx_GameFinish& screen) {
    if (resultTapFrom_ < 0) resultTapFrom_ = Time::unscaledTime();
    switch (TapBoundButton("GoToLobby", std::nullopt, resultTapFrom_)) {
        case Tapped::NotYet:
            return;
        case Tapped::NoButton:
            screen.GoToLobby();
            break;
        case Tapped::Tapped:
            break;
    }
    SetPhase(Phase::Leaving);
}

// The delay counts from the team choice, not from the spawn. If it runs out while the player has
// no body, the call is made on the first later frame that has one with a damage manager.
void MatchJob::TakeOwnLifeWhenDue() {
    if (options.suicideAt < 0 || suicideDone_ || !teamChosen_) return;
    if (Time::time() - teamChosenAt_ < options.suicideAt) return;
    gx_GameManager* manager = gx_GameManager::Instance();
    if (manager == nullptr || !manager->OurPlayer) return;
    if (auto* health = manager->OurPlayer->GetComponent<gx_PlayerDamageManager>()) {
        // Set before the call, so it is made at most once.
        suicideDone_ = true;
        health->Suicide();
    }
}

void MatchJob::MeasureWalk() {
    gx_GameManager* manager = gx_GameManager::Instance();
    GameObject* body = manager != nullptr ? manager->OurPlayer.get() : nullptr;
    if (body == nullptr) {
        // Forgetting the body makes the next one count as new, so the distance between death and
        // respawn is not added.
        walker_ = nullptr;
        return;
    }
    const Vector3 p = body->transform().position();
    // A new body (respawn) starts afresh; a step longer than running allows is a teleport, not a walk.
    if (walker_.get() == body) {
        // Height is left out, so falling and jumping add nothing by themselves. A step of (0.3, 2,
        // 0.4) adds 0.5; a step of 1 or more over the ground is dropped whole.
        const Vector3 d = p - walkerAt_;
        const float step = Vector2(d.x, d.z).magnitude();
        if (step < 1.0f) result_.walked += step;
    }
    // This has to come before walker_ is updated, as the comparison is what tells a new body from
    // last frame's.
    if (walker_.get() != body && !loadoutLogged_) LogLoadout(*body);
    walker_ = body;
    walkerAt_ = p;
}

// A second after its first spawn the player says one line to the room (T) and one to its team (Y), typing
// into the HUD's chat input as a player would: the key goes down and up, and the line is typed once the
// input shows.
void MatchJob::Chat() {
    // A call does at most one step: key down, key up, type, first for the room and then for the
    // team. So key down and key up fall in different frames. Step 4, for example, is a team step
    // and 4 % 3 = 1, the release of Y.
    constexpr int kDone = 6;
    if (chatStep_ >= kDone || !loadoutLogged_ || Time::time() - firstSpawnAt_ < 1.0f) return;
    if (FindObjectOfType<gx_ChatRoom>() == nullptr) {
        // Jumping to the last step ends the chat for good and saves searching the scene again
        // every frame.
        chatStep_ = kDone;
        return;
    }
    const bool team = chatStep_ >= 3;
    const KeyCode key = team ? KeyCode::Y : KeyCode::T;
    switch (chatStep_ % 3) {
        case 0:
            Input::state().KeyDown(key);
            chatWaitFrames_ = 0;
            break;
        case 1:
            Input::state().KeyUp(key);
            break;
        default: {
            const gx_GameData* data = gx_GameData::Instance();
            if (data == nullptr || !data->isChating) {
                // Returning without raising chatStep_ repeats this step next frame. The first 29
                // misses wait and the 30th gives up; the count starts afresh with each key press.
                // Giving up is only a warning and does not fail the job.
                if (++chatWaitFrames_ < 30) return;
                Debug::LogWarning(
                    Format("{0} could not chat: the chat input did not open", Client().NickName()));
                chatStep_ = kDone;
                return;
            }
            const std::string line = team ? "on my way" : Format("hello from {0}", Client().NickName());
            if (!driver_->Type(kChatInput, line)) {
                Debug::LogWarning(Format("{0} could not chat: {1}", Client().NickName(), driver_->error()));
                chatStep_ = kDone;
                return;
            }
        }
    }
    ++chatStep_;
}

// The class and the four weapons the player's first body carries.
void MatchJob::LogLoadout(GameObject& body) {
    const auto* guns = body.GetComponentInChildren<gx_GunManager>(true);
    const gx_RoomMenu* menu = gx_RoomMenu::Instance();
    const gx_GameData* data = gx_GameData::Instance();
    if (guns == nullptr || menu == nullptr || data == nullptr) return;
    // Also the sign that the player has spawned: Chat waits for it and for a second after
    // firstSpawnAt_, and social_.Play is handed it. It stays false when something needed above is
    // absent.
    loadoutLogged_ = true;
    firstSpawnAt_ = Time::time();
    std::string weapons;
    for (const auto& slot : guns->PlayerEquip) {
        if (!weapons.empty()) weapons += ", ";
        weapons += slot.get() != nullptr ? data->GetWeapon(slot.get()->GunID).Name : std::string("none");
    }
    Debug::Log(Format("{0} plays {1}: {2}", Client().NickName(), NameOf(menu->PlayerClass), weapons));
}

// Play calls this once, after finding the result screen showing, which is why `screen` is used
// without a check. A second call would append the bot rows again.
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
    // Each player adds one part to the line. Team scores of 12 and 9 and a player P1 without a
    // team property give "teams 12-9; P1 ? kills 4 deaths 2 score 40".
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

// One frame of the Playing phase. While the map is still loading, inMap is false and nearly all
// steps are skipped, but the round limit further down still runs.
void MatchJob::Play() {
    if (!social_.failure().empty()) return Fail(social_.failure());
    if (social_.Removed()) return SetPhase(Phase::Leaving);  // the idle check or a kick took the player out
    const float now = Time::unscaledTime();
    const std::string& active = SceneManager::GetActiveScene().name;
    const bool inMap = active == map_;  // a load that fails is the caller's to see
    if (inMap && !teamChosen_) ChooseTeam();
    // ChooseTeam can fail the job. Going on would let a later step set Leaving over Failed.
    if (finished()) return;
    const bool hands = !social_.idle();  // the idle player gives no input once it has its team
    if (inMap && hands) TakeOwnLifeWhenDue();
    if (inMap && !resultSeen_ && hands &&
        (options.fight || options.wander)) {  // hands off once the round is over
        hunt_.walk = options.wander;
        hunt_.fight = options.fight;
        hunt_.mode = mode_;
        hunt_.Step();
    }
    // Runs for an idle player too, and ahead of Chat and social_.Play, because LogLoadout is
    // called from here and sets the loadoutLogged_ they depend on.
    if (inMap) MeasureWalk();
    if (inMap && !resultSeen_ && hands) Chat();
    if (inMap && !resultSeen_) social_.Play(*driver_, loadoutLogged_);
    if (inMap && roundsRoom_) {
        // A Rounds room never shows the result screen: the players leave once the first round has ended
        // and the next one begun.
        const gx_RoomMenu* menu = gx_RoomMenu::Instance();
        // isFinish is false both before the first round ends and after the next begins, so
        // roundOver_ remembers that it was true in between. The sequence false, true, false leaves
        // on the last value.
        if (menu != nullptr && menu->isFinish) roundOver_ = true;
        if (menu != nullptr && roundOver_ && !menu->isFinish) {
            Debug::Log(Format("{0} leaves after the first round", Client().NickName()));
            gx_RoomMenu::Instance()->LeftOfRoom();
            SetPhase(Phase::Leaving);
            return;
        }
    }
    gx_GameFinish* screen = inMap ? gx_GameFinish::Instance() : nullptr;
    const bool shown = screen != nullptr && screen->Content && screen->Content->activeSelf();
    if (!shown) {
        // A match that waits for players when all of the job's are in waits for nobody.
        const gx_GameManager* manager = inMap ? gx_GameManager::Instance() : nullptr;
        // Only an unbroken wait counts: a frame in which the match is not waiting, or a player
        // short of options.clients, clears the start time.
        const bool waiting = manager != nullptr && manager->GameMatchState == MatchState::Waiting &&
                             Client().PlayerCount() >= options.clients;
        if (!waiting) {
            waitingSince_ = -1;
        } else if (waitingSince_ < 0) {
            waitingSince_ = now;
        } else if (now - waitingSince_ >= options.waitingTimeout) {
            // The number of clients advised is at least 2, since both teams need a player: a
            // WaitingPlayersAmount of 1 is still shown as 2.
            return Fail(
                Format("the {0} match on {1} still waits for players after {2} ({3} in the room, it "
                       "needs {4} and both teams filled): run it with --clients {4} or more",
                       mode_, map_, Seconds(options.waitingTimeout), Client().PlayerCount(),
                       std::max(2, manager->WaitingPlayersAmount)));
        }
        // A Rounds room gets double the time, as its players stay until the second round begins.
        // With a 600 s round and a 40 s margin the limit is 640 s, or 1280 s for Rounds.
        const float limit = (static_cast<float>(RoundLength()) + options.roundMargin) * (roundsRoom_ ? 2 : 1);
        if (InPhase() < limit) return;
        if (inMap) {
            Fail(Format("the round on {0} did not end within {1} of the map opening (round time {2})", map_,
                        Seconds(limit), Seconds(static_cast<float>(RoundLength()))));
        } else {
            Fail(Format("{0} is in the scene {1}, not on the map {2}, {3} after opening it",
                        Client().NickName(), active, map_, Seconds(limit)));
        }
        return;
    }
    if (!resultSeen_) {
        // Checked before resultSeen_ is set, so a job that fails here has no result.
        if (const std::string why = social_.MissedRemoval(); !why.empty()) return Fail(why);
        resultSeen_ = true;
        resultAt_ = now;
        // ReadResult fills in the kills and deaths that the hunt's figures below are printed with.
        ReadResult();
        if (options.fight || options.wander) {
            hunt_.Release();
            Debug::Log(hunt_.Figures(result_.walked, result_.kills, result_.deaths));
        }
    }
    // From here on Leave is called every frame until it has changed the phase or failed the job.
    if (now - resultAt_ >= options.leaveAfter) Leave(*screen);
}

// Moves on by at most one phase per call. Connecting and Joining have no limit of their own here:
// they end badly through the network callbacks or through the screens' failure, which is looked at
// first in every phase.
void MatchJob::Update() {
    if (screens_ && screens_->failed()) return Fail(screens_->failure());
    switch (phase_) {
        case Phase::Connecting:
            if (Client().InLobby()) SetPhase(Phase::Joining);
            return;
        case Phase::Joining:
            if (Client().InRoom()) EnterRoom();
            return;
        case Phase::Playing:
            Play();
            return;
        case Phase::Leaving: {
            // Both are needed: the lobby scene is back and the client is out of the room.
            if (SceneManager::GetActiveScene().name == lobby_ && !Client().InRoom()) {
                // A player that was removed is not done until ReadLobbyNotice() returns true; it
                // is asked again each frame.
                if (social_.removed() && !social_.ReadLobbyNotice()) return;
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
