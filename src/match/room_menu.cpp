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
#include "match/round_time.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/string_format.h"
#include "platform/media/input.h"
#include "platform/net/network_client.h"

namespace kora {

KORA_COMPONENT(gx_RoomMenu) {
    d.Field("AutoTeamSelection", &gx_RoomMenu::AutoTeamSelection);
    d.Field("RotateCamera", &gx_RoomMenu::RotateCamera);
    d.Field("CameraRotationSpeed", &gx_RoomMenu::CameraRotationSpeed);
}

gx_RoomMenu* gx_RoomMenu::Instance() {
    return FindMatchInstance<gx_RoomMenu>();
}

void gx_RoomMenu::Awake() {
    if (!isConnected()) return;
    gx_ManagedBehaviour::Awake();
    ready_ = true;
    Mode = GetGameMode();
    // The room settings copy the room's option into AutoTeamSelection on their own creation; read it here too
    // so the order of the two components on the object does not matter.
    AutoTeamSelection = PropertyValues::Bool(net::NetworkClient::Get().RoomProperties(),
                                             PropertiesKeys::TeamSelectionKey, false);
    if (AutoTeamSelection) {
        if (Mode == GameMode::FFA)
            CanSpawn = true;
        else
            Invoke("AutoSpawn", 3.0f, [this] { CanSpawn = true; });
    }
}

void gx_RoomMenu::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    gx_NetworkCallbacks::LeftRoom().Add(this, [this] { OnLeftRoom(); });
    // The leader only changes with the players or their kills: sort then, not by polling.
    gx_NetworkCallbacks::PlayerPropertiesUpdate().Add(this,
                                                      [this](const net::Player&, const net::ValueTable& t) {
                                                          if (t.count(std::string(PropertiesKeys::KillsKey)))
                                                              sortDirty_ = true;
                                                      });
    gx_NetworkCallbacks::PlayerEnteredRoom().Add(this, [this](const net::Player&) { sortDirty_ = true; });
    gx_NetworkCallbacks::PlayerLeftRoom().Add(this, [this](const net::Player&) { sortDirty_ = true; });
}

void gx_RoomMenu::OnDisable() {
    gx_NetworkCallbacks::RemoveOwner(this);
    gx_ManagedBehaviour::OnDisable();
}

void gx_RoomMenu::OnUpdate() {
    if (!ready_) return;
    if (RotateCamera && !isPlaying && !SpectatorMode)
        transform().Rotate(Vector3(0, 1, 0), CameraRotationSpeed * Time::deltaTime());
    if (AutoTeamSelection && !AlredyAuto) AutoTeam();
    if (Mode == GameMode::FFA && sortDirty_) SortPlayersByKills();
}

void gx_RoomMenu::SortPlayersByKills() {
    sortDirty_ = false;
    FFAPlayerSort = net::NetworkClient::Get().PlayerList();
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

int gx_RoomMenu::GetPlayerInDeltaCount() {
    return static_cast<int>(GetPlayersInTeam(NameOf(Team::Delta)).size());
}

int gx_RoomMenu::GetPlayerInReconCount() {
    return static_cast<int>(GetPlayersInTeam(NameOf(Team::Recon)).size());
}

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
                                                     : Format("{0} {1}", gx_GameTexts::JoinIn, display);
    gx_EventHandler::KillEvent(LocalName(), "", notice, std::string(NameOf(team)), 777, 30);
    Cursor::SetLockState(CursorLockMode::Locked);
    isPlaying = true;
    SpectatorMode = false;
    if (gx_UIReferences* hud = gx_UIReferences::Instance()) hud->inTeam = true;
    if (gx_GameManager* manager = gx_GameManager::Instance()) manager->SpawnPlayer(team);
}

void gx_RoomMenu::AutoTeam() {
    if (!CanSpawn || isPlaying || AlredyAuto) return;
    AlredyAuto = true;
    gx_GameManager* manager = gx_GameManager::Instance();
    Cursor::SetLockState(CursorLockMode::Locked);
    if (Mode == GameMode::FFA) {
        if (manager != nullptr) manager->SpawnPlayer(Team::All);
        gx_EventHandler::KillEvent(LocalName(), "", std::string(gx_GameTexts::JoinedInMatch), "All", 777, 30);
    } else {
        const Team team = GetPlayerInDeltaCount() > GetPlayerInReconCount() ? Team::Recon : Team::Delta;
        if (manager != nullptr) manager->SpawnPlayer(team);
        gx_EventHandler::KillEvent(LocalName(), "",
                                   std::string(gx_GameTexts::JoinIn) + PlayerProperties::GetTeamName(team),
                                   std::string(NameOf(team)), 777, 30);
    }
    isPlaying = true;
    if (gx_UIReferences* hud = gx_UIReferences::Instance()) hud->inTeam = true;
}

void gx_RoomMenu::LeftOfRoom() {
    if (isConnected()) {
        net::NetworkClient::Get().LeaveRoom();
    } else if (gx_GameData* data = gx_GameData::Instance()) {
        SceneManager::LoadScene(data->MainMenuScene);
    }
}

void gx_RoomMenu::OnLeftRoom() {
    Debug::Log("OnLeftRoom (local)");
    if (gx_RoundTime* clock = gx_RoundTime::Instance()) clock->SetEnabled(false);
    if (gx_UIReferences* hud = gx_UIReferences::Instance()) hud->FinalFade(true, true, 1.0f);
}

}  // namespace kora
