/*
 * Counts a round down from a shared network-time reference and turns its expiry into a short
 * countdown that ends in the result screen or in another round. The master publishes the reference
 * as a room property; other clients read it in GetTime or receive it through the property
 * callback. The fixed tick derives CurrentTime from it, and the frame tick only draws that value.
 * The fixed tick stays idle until GetTime has set Initialized, reached from Start through Init or
 * from RpcStartTime through StartTime. FinishRound latches isFinish, and FinishGame releases it
 * when another round follows.
 */
#include "match/round_time.h"

#include <cmath>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/network_callbacks.h"
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "core/rpc_sender.h"
#include "match/game_finish.h"
#include "match/game_manager.h"
#include "match/match_instance.h"
#include "match/room_menu.h"
#include "match/room_settings.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/string_format.h"
#include "platform/media/input.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"

namespace kora {

// Only the round style is registered; the round length is read from the room properties in
// GetTime.
KORA_COMPONENT(gx_RoundTime) {
    d.Field("m_RoundStyle", &gx_RoundTime::m_RoundStyle);
}
KORA_RPC(gx_RoundTime, RpcStartTime);

namespace {

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

// Narrowed to float, the type in which the reference is stored and published, so both sides of the
// subtraction in the tick match.
float NetworkTime() {
    return static_cast<float>(Client().Time());
}

}  // namespace

gx_RoundTime* gx_RoundTime::Instance() {
    return FindMatchInstance<gx_RoundTime>();
}

void gx_RoundTime::Awake() {
    // Without a connection the component leaves for the main menu before its references are
    // filled, so the code below checks each of them for null before use.
    if (!isConnected()) {
        if (gx_GameData* data = gx_GameData::Instance()) SceneManager::LoadScene(data->MainMenuScene);
        return;
    }
    gx_ManagedBehaviour::Awake();
    RoomSettings = GetComponent<gx_RoomSettings>();
    RoomMenu = GetComponent<gx_RoomMenu>();
    m_Manager = GetComponent<gx_GameManager>();
    UIReferences = gx_UIReferences::Instance();
    if (gx_UIReferences* hud = UIReferences.get()) TimeText = hud->TimeText;
    Pause = false;
}

void gx_RoundTime::Start() {
    if (isConnected() && Client().IsMasterClient()) Init();
}

// The handler is added under this object as owner because its lambda captures the raw pointer;
// OnDisable relies on that owner to remove it.
void gx_RoundTime::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    gx_NetworkCallbacks::RoomPropertiesUpdate().Add(
        this, [this](const net::ValueTable& t) { OnRoomTimeChanged(t); });
}

void gx_RoundTime::OnDisable() {
    gx_NetworkCallbacks::RemoveOwner(this);
    gx_ManagedBehaviour::OnDisable();
}

// Keeps an expired reference found just after loading from ending the round: for the first 7
// seconds the tick renews or re-reads it instead.
bool gx_RoundTime::GetTimeServed() const {
    return Time::timeSinceLevelLoad() > 7.0f;
}

void gx_RoundTime::Init() {
    gx_GameManager* manager = m_Manager.get();
    // While the match is waiting, only the player count is shown. GetTime is not called, so no
    // reference is published and the clock does not start.
    if (manager != nullptr && manager->GameMatchState == MatchState::Waiting) {
        if (gx_UIReferences* hud = UIReferences.get())
            hud->SetWaitingPlayersText(Format(gx_GameTexts::WaitingPlayers, Client().PlayerCount(), 2), true);
        return;
    }
    GetTime(true);
}

void gx_RoundTime::PublishReference() {
    // The local copy is set first because OnRoomTimeChanged ignores updates on the master, which
    // therefore counts from this value directly.
    m_Reference = NetworkTime();
    Client().SetRoomProperties({{std::string(StartTimeKey), m_Reference}});
}

// ResetReference matters on the master alone: true publishes a new start, false keeps the one it
// holds. Other clients take the room's value either way. A missing key leaves the present duration
// or reference unchanged.
void gx_RoundTime::GetTime(bool ResetReference) {
    const net::ValueTable& room = Client().RoomProperties();
    if (room.count(std::string(PropertiesKeys::TimeRoomKey)))
        RoundDuration = PropertyValues::Int(room, PropertiesKeys::TimeRoomKey, RoundDuration);
    if (Client().IsMasterClient()) {
        if (ResetReference) PublishReference();
    } else if (room.count(std::string(StartTimeKey))) {
        m_Reference = PropertyValues::Float(room, StartTimeKey, m_Reference);
    }
    if (!Initialized)
        if (gx_GameManager* manager = m_Manager.get()) manager->SetGameState(MatchState::Playing);
    Initialized = true;
}

void gx_RoundTime::OnRoomTimeChanged(const net::ValueTable& changed) {
    // A client that is not the master follows every new reference, so a new round published after this
    // client already re-read the old one does not end again at once.
    if (!Initialized || Client().IsMasterClient()) return;
    // Updates of other room properties arrive here too and must leave the clock alone.
    if (!changed.count(std::string(StartTimeKey))) return;
    m_Reference = PropertyValues::Float(changed, StartTimeKey, m_Reference);
    awaitingReference_ = false;
}

void gx_RoundTime::OnFixedUpdate() {
    if (!Initialized || Pause) return;
    if (awaitingReference_ && Client().IsMasterClient()) {
        // Became master at the round turn before the old master's new reference came: nobody else will
        // publish it, so this client starts the new round (otherwise it restarted every round length).
        awaitingReference_ = false;
        PublishReference();
    }
    // With reference 100 and duration 300, network time 370 leaves 30 seconds, which is where the
    // master closes the room, and time 400 leaves 0, which ends the round.
    const float remaining = (m_Reference - NetworkTime()) + static_cast<float>(RoundDuration);
    if (remaining > 0.0001f) {
        CurrentTime = remaining;
        if (remaining <= 30.0f && !roomClose && Client().IsMasterClient()) {
            roomClose = true;
            Client().SetRoomOpen(false);
            Client().SetRoomVisible(false);
            Debug::Log("Close room to prevent player join");
        }
    } else if (GetTimeServed() && !awaitingReference_) {
        // Zero also stops OnUpdate from redrawing. This branch repeats on each fixed tick while
        // the reference stays expired; isFinish keeps FinishRound from starting a second
        // countdown.
        CurrentTime = 0;
        FinishRound();
    } else if (Client().IsMasterClient()) {
        // The reference expired before the load delay had passed, so the master restarts the clock
        // at full length; other clients re-read the property below.
        PublishReference();
    } else {
        const net::ValueTable& room = Client().RoomProperties();
        if (room.count(std::string(StartTimeKey)))
            m_Reference = PropertyValues::Float(room, StartTimeKey, m_Reference);
    }
}

// Rounding up keeps 00:01 visible until the time is used up: 89.2 becomes 90 and gives 01:30.
// Minutes wrap at 60, so 3600 seconds show as 00:00.
std::string gx_RoundTime::FormatClock(float seconds) {
    const int t = static_cast<int>(std::ceil(seconds));
    const int secs = t % 60;
    const int mins = (t / 60) % 60;
    return Format("{0:00}:{1:00}", mins, secs);
}

void gx_RoundTime::OnUpdate() {
    if (CurrentTime == 0) return;
    Text* label = TimeText.get();
    if (label == nullptr) return;
    const int seconds = static_cast<int>(std::ceil(CurrentTime));
    // An empty label is written even when the second is unchanged, so a cleared text comes back at
    // once.
    if (seconds == shownSeconds_ && !label->text.empty()) return;
    shownSeconds_ = seconds;
    label->text = FormatClock(CurrentTime);
}

void gx_RoundTime::FinishRound(std::string_view reason) {
    if (!isConnected()) return;
    gx_EventHandler::OnRoundEndEvent();
    if (isFinish) return;
    // Set before the work below, so a second cause in the same round, such as a kill limit and
    // then the clock, cannot schedule another countdown.
    isFinish = true;
    Debug::Log("Round ended: " + std::string(reason));
    if (gx_RoomMenu* menu = RoomMenu.get()) menu->isFinish = true;
    if (gx_GameManager* manager = m_Manager.get()) manager->GameFinish = true;
    if (m_RoundStyle == RoundStyle::OneMacht)
        if (gx_GameFinish* screen = gx_GameFinish::Instance()) screen->CollectData();
    gx_UIReferences* hud = UIReferences.get();
    // The starting value is shown now and the first decrement comes a second later, so a countdown
    // of 10 reaches FinishGame after ten seconds.
    if (hud != nullptr) hud->SetCountDown(m_countdown);
    InvokeRepeating("CountDown", 1.0f, 1.0f, [this] { CountDown(); });
    const std::string winner = RoomSettings ? RoomSettings->GetWinnerName() : std::string();
    if (hud != nullptr) {
        hud->SetFinalText(m_RoundStyle, winner);
        hud->ShowCrosshair(false);
    }
    if (gx_GameManager* manager = m_Manager.get()) manager->SetGameState(MatchState::Finishing);
}

void gx_RoundTime::CountDown() {
    --m_countdown;
    if (gx_UIReferences* hud = UIReferences.get()) hud->SetCountDown(m_countdown);
    if (m_countdown > 0) return;
    FinishGame();
    // Stops the repeating timer; otherwise it would count down again from the restored value and
    // finish the following round too.
    CancelInvoke("CountDown");
    m_countdown = 10;
}

void gx_RoundTime::FinishGame() {
    Cursor::SetLockState(CursorLockMode::None);
    // This style stops at the result screen and leaves isFinish set, so later FinishRound calls
    // start no new countdown.
    if (m_RoundStyle == RoundStyle::OneMacht) {
        if (gx_GameFinish* screen = gx_GameFinish::Instance()) screen->Show();
        return;
    }
    GetTime(true);
    // Tells an old reference from a new one. With duration 300 at time 410, reference 100 gives
    // -10 and the client must wait; a reference of 409 gives 299 and it can count at once.
    awaitingReference_ = !Client().IsMasterClient() &&
                         (m_Reference - NetworkTime()) + static_cast<float>(RoundDuration) <= 0.0001f;
    if (gx_RoomSettings* settings = RoomSettings.get()) settings->ResetRoom();
    // Lets FinishRound work again for the new round; the same flag is cleared on the manager and
    // the room menu below.
    isFinish = false;
    if (gx_GameManager* manager = m_Manager.get()) {
        manager->GameFinish = false;
        manager->DestroyPlayer(true);
    }
    if (gx_RoomMenu* menu = RoomMenu.get()) {
        menu->isFinish = false;
        menu->isPlaying = false;
    }
    Cursor::SetLockState(CursorLockMode::None);
    if (gx_UIReferences* hud = UIReferences.get()) hud->ResetRound();
    m_countdown = 10;
    if (Client().IsMasterClient()) {
        // Undoes the closing done in the last 30 seconds, so players can join the new round.
        Client().SetRoomOpen(true);
        Client().SetRoomVisible(true);
    }
}

void gx_RoundTime::RpcStartTime(int wait, const net::MessageInfo& info) {
    // Only the master starts a match; a leaving master's buffered call goes with it (room clean-up).
    if (!RpcSender::IsMaster(info, "RpcStartTime")) return;
    gx_GameManager* manager = m_Manager.get();
    if (manager == nullptr) return;
    // A player still choosing a team runs the round clock too; only its spawn waits for the team choice.
    const bool inTeam = manager->LocalPlayerTeam != Team::None;
    if (gx_UIReferences* hud = UIReferences.get())
        hud->SetWaitingPlayersText(inTeam ? "Starting Match..." : "", inTeam);
    Invoke("StartTime", static_cast<float>(wait), [this] { StartTime(); });
}

void gx_RoundTime::StartTime() {
    // False, because this call must not move the start: a master keeps its reference and other
    // clients adopt the published one.
    GetTime(false);
    Pause = false;
    if (gx_UIReferences* hud = UIReferences.get()) hud->SetWaitingPlayersText("", false);
    gx_GameManager* manager = m_Manager.get();
    if (manager == nullptr || manager->LocalPlayerTeam == Team::None) return;
    manager->SpawnPlayer(PlayerProperties::GetPlayerTeam(Client().LocalPlayer()));
}

}  // namespace kora
