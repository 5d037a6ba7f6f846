/*
 * Drives the local player's way through a match: waiting, joining a team by hand or automatically,
 * pausing, changing class, spectating and leaving. Awake collects the HUD, the game manager and
 * the room's options; ready_ then opens the way for OnEnable's subscriptions and the per-frame
 * work in OnUpdate. Both join paths end in the game manager's SpawnPlayer and set isPlaying, which
 * stops the overview rotation and enables the class key. Network events merely mark the
 * free-for-all order as stale, and the next update sorts it. Cursor locking is spread over these
 * methods, so the last call in a sequence decides it.
 */
#include "match/room_menu.h"

#include <algorithm>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/network_callbacks.h"
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "match/game_manager.h"
#include "match/match_instance.h"
#include "match/player_ui_bank.h"
#include "match/round_time.h"
#include "match/spectator_camera.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/string_format.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/ui/canvas.h"
#include "platform/ui/persistent_call.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_RoomMenu) {
    d.Field("AutoTeamSelection", &gx_RoomMenu::AutoTeamSelection);
    d.Field("RotateCamera", &gx_RoomMenu::RotateCamera);
    d.Field("CameraRotationSpeed", &gx_RoomMenu::CameraRotationSpeed);
    d.Field("ScoreboardKey", &gx_RoomMenu::ScoreboardKey);
    d.Field("PauseMenuKey", &gx_RoomMenu::PauseMenuKey);
    d.Field("ChangeClassKey", &gx_RoomMenu::ChangeClassKey);
    d.Field("AutoTeamDelay", &gx_RoomMenu::AutoTeamDelay);
}
KORA_UI_METHOD(gx_RoomMenu, SetIMV);
KORA_UI_METHOD(gx_RoomMenu, SetIMH);

namespace {

// An empty reference is skipped, so callers need not check whether the HUD supplied the object.
void Show(const Ref<GameObject>& object, bool show) {
    if (GameObject* go = object.get()) go->SetActive(show);
}

}  // namespace

gx_RoomMenu* gx_RoomMenu::Instance() {
    return FindMatchInstance<gx_RoomMenu>();
}

void gx_RoomMenu::Awake() {
    // Without a connection ready_ stays false: OnEnable then subscribes to nothing and OnUpdate
    // returns at once, so the references left empty here are not used by either.
    if (!isConnected()) return;
    gx_ManagedBehaviour::Awake();
    ready_ = true;
    GM = gx_GameManager::Instance();
    UIReferences = gx_UIReferences::Instance();
    // Has to be read before ArmAutoTeam below, which picks between an immediate and a delayed
    // choice by Mode.
    Mode = GetGameMode();
    if (gx_UIReferences* hud = UIReferences.get()) ButtonsClassPlay = hud->ButtonsClassPlay;
    // The room settings copy the room's option into AutoTeamSelection on their own creation, which runs
    // first (they stand before this component on the match object); reading it here too keeps the automatic
    // choice armed whatever the order.
    AutoTeamSelection = PropertyValues::Bool(net::NetworkClient::Get().RoomProperties(),
                                             PropertiesKeys::TeamSelectionKey, false);
    ArmAutoTeam();
    PlayerClass = PlayerProperties::GetSavePlayerClass(PlayerClass);
    if (gx_UIReferences* hud = UIReferences.get()) hud->OnChangeClass(PlayerClass);
    // The play HUD starts hidden; the spawn event subscribed in OnEnable shows it and the death
    // event hides it again.
    ShowPlayerCanvas(false);
}

void gx_RoomMenu::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    if (!ready_) return;
    gx_NetworkCallbacks::LeftRoom().Add(this, [this] { OnLeftRoom(); });
    // The leader only changes with the players or their kills: sort then, not by polling.
    gx_NetworkCallbacks::PlayerPropertiesUpdate().Add(this,
                                                      [this](const net::Player&, const net::ValueTable& t) {
                                                          // The table holds the changed properties, so an
                                                          // update without the kills key cannot alter the
                                                          // order and costs no sort.
                                                          if (t.count(std::string(PropertiesKeys::KillsKey)))
                                                              sortDirty_ = true;
                                                      });
    gx_NetworkCallbacks::PlayerEnteredRoom().Add(this, [this](const net::Player&) { sortDirty_ = true; });
    gx_NetworkCallbacks::PlayerLeftRoom().Add(this, [this](const net::Player&) { sortDirty_ = true; });
    gx_EventHandler::OnLocalPlayerSpawn().Add(this, [this] { ShowPlayerCanvas(true); });
    gx_EventHandler::OnLocalPlayerDeath().Add(this, [this] { ShowPlayerCanvas(false); });
}

void gx_RoomMenu::OnDisable() {
    // The handlers capture this, so they are dropped by owner here; OnEnable adds them again,
    // which also keeps a disable and enable cycle from doubling them.
    gx_NetworkCallbacks::RemoveOwner(this);
    gx_EventHandler::RemoveOwner(this);
    gx_ManagedBehaviour::OnDisable();
}

void gx_RoomMenu::OnUpdate() {
    if (!ready_) return;
    if (Input::GetKeyDown(PauseMenuKey)) TogglePause();
    gx_UIReferences* hud = UIReferences.get();
    if (hud != nullptr && !hud->isOnlyMenuActive() && !isFinish) {
        // Press and release both toggle, so holding the key shows a hidden scoreboard and letting
        // go hides it again. If the board was already showing, holding the key hides it for that
        // time.
        if (Input::GetKeyDown(ScoreboardKey)) hud->ShowScoreboard(!hud->isScoreboardActive());
        if (Input::GetKeyUp(ScoreboardKey)) hud->ShowScoreboard(!hud->isScoreboardActive());
    }
    if (RotateCamera && !isPlaying && !SpectatorMode)
        transform().Rotate(Vector3(0, 1, 0), CameraRotationSpeed * Time::deltaTime());
    // Runs each frame until AlredyAuto is set, which is how the waiting panel stays up during the
    // delay and how a join by hand is noticed.
    if (AutoTeamSelection && !AlredyAuto) AutoTeam();
    const gx_GameData* data = gx_GameData::Instance();
    // The key is a letter by default, so it is ignored while the player is typing in the chat.
    // Without game data the chat counts as closed.
    if (isPlaying && Input::GetKeyDown(ChangeClassKey) && (data == nullptr || !data->isChating)) {
        if (GameObject* panel = ButtonsClassPlay.get()) {
            // The flag flips first and the panel follows. When the panel is already in the wanted
            // state, neither it nor the cursor is touched.
            m_showbuttons = !m_showbuttons;
            if (!m_showbuttons && panel->activeSelf()) {
                panel->SetActive(false);
                Cursor::SetLockState(CursorLockMode::Locked);
            } else if (m_showbuttons && !panel->activeSelf()) {
                panel->SetActive(true);
                Cursor::SetLockState(CursorLockMode::None);
            }
        }
    }
    // However many kills, joins and departures arrived since the last frame, they cost one sort
    // here, because SortPlayersByKills clears the flag.
    if (Mode == GameMode::FFA && sortDirty_) SortPlayersByKills();
}

void gx_RoomMenu::TogglePause() {
    gx_GameManager* manager = GM.get();
    gx_UIReferences* hud = UIReferences.get();
    if (manager == nullptr || hud == nullptr || !manager->EnterInGamePlay || isFinish || SpectatorMode)
        return;
    // Holds the state before the toggle, so the lines below read inverted: a menu that was open is
    // closed, the cursor is locked again and the crosshair returns.
    const bool open = hud->isMenuActive();
    hud->ShowMenu(!open);
    Cursor::SetLockState(open ? CursorLockMode::Locked : CursorLockMode::None);
    hud->ShowCrosshair(open);
}

bool gx_RoomMenu::isPaused() const {
    const gx_UIReferences* hud = UIReferences.get();
    return hud != nullptr && hud->isMenuActive();
}

// Wider than isPaused: any HUD state other than Hidde counts, not just the one isMenuActive
// reports.
bool gx_RoomMenu::isMenuOpen() const {
    const gx_UIReferences* hud = UIReferences.get();
    return hud != nullptr && hud->State != RoomMenuState::Hidde;
}

void gx_RoomMenu::ArmAutoTeam() {
    // A timer still pending from an earlier arming must go first. Re-armed 2 seconds into a 3
    // second delay, the old timer would otherwise set CanSpawn after 1 second of the new wait.
    CancelInvoke("AutoSpawn");
    CanSpawn = false;
    AlredyAuto = false;
    if (!AutoTeamSelection) return;
    // There are no sides to balance in a free-for-all, so the choice may run on the next update;
    // other modes wait AutoTeamDelay seconds before the team sizes are compared.
    if (Mode == GameMode::FFA)
        CanSpawn = true;
    else
        Invoke("AutoSpawn", AutoTeamDelay, [this] { CanSpawn = true; });
}

void gx_RoomMenu::OnRoundReset() {
    // The automatic choice lives per round: without this nobody would be placed after the first round.
    if (ready_) ArmAutoTeam();
}

void gx_RoomMenu::ShowPlayerCanvas(bool show) {
    gx_UIReferences* hud = UIReferences.get();
    gx_PlayerUIBank* bank = hud != nullptr ? hud->PlayerUI() : nullptr;
    if (bank == nullptr) return;
    if (Canvas* canvas = bank->PlayerUICanvas.get()) canvas->SetEnabled(show);
}

void gx_RoomMenu::SortPlayersByKills() {
    // Cleared here rather than in OnUpdate because the room settings also call this method
    // directly; a pending sort is then already done.
    sortDirty_ = false;
    FFAPlayerSort = net::NetworkClient::Get().PlayerList();
    // With no players PlayerStar keeps its previous name, and GetPlayerStar falls back to the
    // local player.
    if (FFAPlayerSort.empty()) return;
    // Most kills first, equal kills in actor order. A player without "Kills" (still loading the map) counts
    // 0: treating it as equal to everyone is no strict weak ordering and could put anyone first.
    std::stable_sort(FFAPlayerSort.begin(), FFAPlayerSort.end(),
                     [](const net::Player& a, const net::Player& b) {
                         return PlayerProperties::GetKills(a) > PlayerProperties::GetKills(b);
                     });
    PlayerStar = FFAPlayerSort.front().NickName();
}

net::Player gx_RoomMenu::GetPlayerStar() const {
    if (!FFAPlayerSort.empty()) return FFAPlayerSort.front();
    return net::NetworkClient::Get().LocalPlayer();
}

// Ranking is by kills but the value returned is the leader's score, so another player may have a
// higher one. The list is used as last sorted, without a refresh.
int gx_RoomMenu::GetStartPlayerScore() const {
    if (FFAPlayerSort.empty()) return 0;
    return PlayerProperties::GetPlayerScore(FFAPlayerSort.front());
}

std::vector<net::Player> gx_RoomMenu::GetPlayerList() const {
    return net::NetworkClient::Get().PlayerList();
}

int gx_RoomMenu::GetPlayerInDeltaCount() {
    return static_cast<int>(GetPlayersInTeam(NameOf(Team::Delta)).size());
}

int gx_RoomMenu::GetPlayerInReconCount() {
    return static_cast<int>(GetPlayersInTeam(NameOf(Team::Recon)).size());
}

void gx_RoomMenu::SetIMV(bool value) {
    // The field takes effect for the running match, while the preference, stored as 1 or 0, keeps
    // the choice beyond it.
    imv = value;
    PlayerPrefs::SetInt(PropertiesKeys::InvertMouseVertical, value ? 1 : 0);
}

void gx_RoomMenu::SetIMH(bool value) {
    imh = value;
    PlayerPrefs::SetInt(PropertiesKeys::InvertMouseHorizontal, value ? 1 : 0);
}

// Joins by hand: id 1 is Delta, 2 is Recon and 0 is Team::All for a free-for-all. The isPlaying
// flag set here also tells a pending AutoTeam that the choice has been made.
void gx_RoomMenu::JoinTeam(int id) {
    gx_GameData* data = gx_GameData::Instance();
    Team team = Team::None;
    std::string display;
    if (id == 2) {
        team = Team::Recon;
        display = data != nullptr ? data->Team2Name : "";
    } else if (id == 1) {
        team = Team::Delta;
        display = data != nullptr ? data->Team1Name : "";
    } else if (id == 0) {
        team = Team::All;
    }
    const std::string notice = Mode == GameMode::FFA ? std::string(gx_GameTexts::JoinedInMatch)
                                                     : std::string(gx_GameTexts::JoinIn) + display;
    gx_EventHandler::KillEvent(LocalName(), "", notice, std::string(NameOf(team)), 777, 30);
    // A spectator's join must spawn: the game manager refuses spawns during spectator flight.
    if (SpectatorMode) OnSpectator(false);
    // Must follow OnSpectator(false), which frees the cursor; in the other order a former
    // spectator would start playing with an unlocked cursor.
    Cursor::SetLockState(CursorLockMode::Locked);
    isPlaying = true;
    if (gx_UIReferences* hud = UIReferences.get()) hud->inTeam = true;
    if (gx_GameManager* manager = GM.get()) manager->SpawnPlayer(team);
}

// Called repeatedly by OnUpdate and settles in one of three ways: the player has already joined,
// so the panel closes; the delay is still running, so the panel stays up; or the team is chosen
// and the player spawned. The first and the last set AlredyAuto, which ends the calls until
// ArmAutoTeam clears it.
void gx_RoomMenu::AutoTeam() {
    gx_UIReferences* hud = UIReferences.get();
    if (isPlaying && !AlredyAuto) {
        // Joined by hand before the delay ran out: nothing is left to choose, so the waiting panel goes
        // (it stayed over the play view for the rest of the round otherwise).
        AlredyAuto = true;
        if (hud != nullptr && hud->AutoTeamUI) hud->AutoTeamUI->SetActive(false);
        return;
    }
    if (!CanSpawn || isPlaying || AlredyAuto) {
        if (hud != nullptr) hud->AutoTeam(true);
        return;
    }
    AlredyAuto = true;
    gx_GameManager* manager = GM.get();
    Cursor::SetLockState(CursorLockMode::Locked);
    if (Mode == GameMode::FFA) {
        if (manager != nullptr) manager->SpawnPlayer(Team::All);
        gx_EventHandler::KillEvent(LocalName(), "", std::string(gx_GameTexts::JoinedInMatch), "All", 777, 30);
    } else {
        // The smaller side gets the player and a draw goes to Delta: 3 Delta against 2 Recon gives
        // Recon, 2 against 2 gives Delta.
        const Team team = GetPlayerInDeltaCount() > GetPlayerInReconCount() ? Team::Recon : Team::Delta;
        if (manager != nullptr) manager->SpawnPlayer(team);
        gx_EventHandler::KillEvent(LocalName(), "",
                                   std::string(gx_GameTexts::JoinIn) + PlayerProperties::GetTeamName(team),
                                   std::string(NameOf(team)), 777, 30);
    }
    isPlaying = true;
    if (hud != nullptr) hud->AutoTeam(false);
}

void gx_RoomMenu::ChangeClass() {
    gx_GameManager* manager = GM.get();
    if (isPlaying && manager != nullptr && manager->EnterInGamePlay) {
        Show(ButtonsClassPlay, false);
        Cursor::SetLockState(CursorLockMode::Locked);
    }
    // Reset even when the panel was not closed here, so the next press of the class key counts as
    // a request to open it.
    m_showbuttons = false;
}

void gx_RoomMenu::Suicide() {
    gx_GameManager::Statics& s = gx_GameManager::Shared();
    net::NetView* view = FindPlayerView(s.m_view);
    if (view == nullptr) {
        Debug::LogError("This view " + std::to_string(s.m_view) + " is not found");
        return;
    }
    // The damage handling lives above this library; its Suicide is reached by name on the view's object.
    PersistentCall call;
    // The target is found by object and method name at run time, so renaming the receiving method
    // breaks this call without a compile error.
    call.target = &view->gameObject();
    call.method = "Suicide";
    call.mode = PersistentCallMode::Void;
    call.Invoke(UiArgument{});
    Cursor::SetLockState(CursorLockMode::Locked);
    if (!view->IsMine()) return;
    // The count is raised before the test: the first and second suicide return here, and the third
    // goes on to leave the room. It lives in the game manager's shared state, not in this
    // component.
    if (++s.SuicideCount < 3) return;
    isPlaying = false;
    s.isAlive = false;
    // Undoes the lock set above, since a player sent back to the menu needs a free cursor.
    Cursor::SetLockState(CursorLockMode::None);
    LeftOfRoom();
}

// While connected, leaving goes through the network client, and OnLeftRoom does the closing fade
// once the room is left. Offline there is no room to leave, so the main menu is loaded directly.
void gx_RoomMenu::LeftOfRoom() {
    if (isConnected()) {
        net::NetworkClient::Get().LeaveRoom();
    } else if (gx_GameData* data = gx_GameData::Instance()) {
        SceneManager::LoadScene(data->MainMenuScene);
    }
}

void gx_RoomMenu::OnSpectator(bool active) {
    SpectatorMode = active;
    Cursor::SetLockState(active ? CursorLockMode::Locked : CursorLockMode::None);
    gx_SpectatorCamera* flight = GetComponentInChildren<gx_SpectatorCamera>(true);
    // Only entering levels the camera, and it happens before flight is enabled, so flight begins
    // from the parent's orientation instead of a leftover tilt.
    if (active)
        if (Camera* camera = GetComponentInChildren<Camera>(true))
            camera->transform().SetLocalRotation(Quaternion::identity);
    if (flight != nullptr) flight->SetEnabled(active);
}

void gx_RoomMenu::OnLeftRoom() {
    Debug::Log("OnLeftRoom (local)");
    // The round clock is switched off before the fade, as the match is over for this client.
    if (gx_RoundTime* clock = gx_RoundTime::Instance()) clock->SetEnabled(false);
    if (gx_UIReferences* hud = UIReferences.get()) hud->FinalFade(true, true, 1.0f);
}

}  // namespace kora
