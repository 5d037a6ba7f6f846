#include "core/player_properties.h"

#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "core/team_score_writer.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/runtime.h"

namespace kora {

int PlayerProperties::GetPlayerScore(const Player* player) {
    return player ? PropertyValues::Int(player->customProperties, PropertiesKeys::ScoreKey) : 0;
}

int PlayerProperties::GetKills(const Player* player) {
    return player ? PropertyValues::Int(player->customProperties, PropertiesKeys::KillsKey) : 0;
}

int PlayerProperties::GetDeaths(const Player* player) {
    return player ? PropertyValues::Int(player->customProperties, PropertiesKeys::DeathsKey) : 0;
}

void PlayerProperties::AddToCounter(const Player* p, std::string_view key, int amount) {
    RoomConnection* connection = RoomConnection::Current();
    if (p == nullptr || connection == nullptr || !connection->inRoom()) {
        Debug::LogWarning(Format("{0} not written: no player or not in a room", key));
        return;
    }
    // Each client owns its table; the service refuses writes to another player's.
    if (!p->isLocal) {
        Debug::LogError(
            Format("{0} of '{1}' not written: only the owner writes a player's table", key, p->nickName));
        return;
    }
    const int current = PropertyValues::Int(p->customProperties, key);
    net::ValueTable props;
    props[std::string(key)] = net::Value(static_cast<int32_t>(current + amount));
    connection->SetLocalPlayerProperties(props);
}

void PlayerProperties::PostScore(const Player* player, int ScoreToAdd) {
    AddToCounter(player, PropertiesKeys::ScoreKey, ScoreToAdd);
}

void PlayerProperties::PostKill(const Player* p, int kills) {
    AddToCounter(p, PropertiesKeys::KillsKey, kills);
}

void PlayerProperties::PostDeaths(const Player* p, int deaths) {
    AddToCounter(p, PropertiesKeys::DeathsKey, deaths);
}

int PlayerProperties::GetRoomScore(const net::ValueTable& room, Team team) {
    if (team == Team::Delta) return PropertyValues::Int(room, PropertiesKeys::Team1Score);
    if (team == Team::Recon) return PropertyValues::Int(room, PropertiesKeys::Team2Score);
    return 0;
}

void PlayerProperties::SetTeamScore(Team t) {
    Runtime::Get().Service<TeamScoreWriter>().Add(t == Team::Delta ? Team::Delta : Team::Recon, 1);
}

Team PlayerProperties::GetPlayerTeam(const Player* p) {
    if (p == nullptr) return Team::None;
    auto text = PropertyValues::String(p->customProperties, PropertiesKeys::TeamKey);
    if (!text) return Team::None;
    if (*text == "Recon") return Team::Recon;
    if (*text == "Delta") return Team::Delta;
    if (*text == "All") return Team::All;
    return Team::None;
}

std::string PlayerProperties::GetTeamName(Team t) {
    const gx_GameData* data = gx_GameData::Instance();
    if (t == Team::Delta) return data ? data->Team1Name : "Delta";
    if (t == Team::Recon) return data ? data->Team2Name : "Recon";
    return "Global";
}

Color PlayerProperties::GetTeamColor(Team t) {
    const gx_GameData* data = gx_GameData::Instance();
    if (t == Team::Delta) return data ? data->Team1Color : Color(0, 0, 1, 1);
    if (t == Team::Recon) return data ? data->Team2Color : Color(0, 1, 0, 1);
    return Color(1, 1, 1, 1);
}

std::string PlayerProperties::NickNameAndRole(const Player* p) {
    if (p == nullptr) return {};
    auto role = PropertyValues::String(p->customProperties, PropertiesKeys::UserRole);
    if (!role) return p->nickName;
    return Format("<b>{1}</b> {0}", p->nickName, *role);
}

std::string PlayerProperties::GetName(GameMode mode) {
    switch (mode) {
        case GameMode::TDM:
            return std::string(gx_GameTexts::TDM);
        case GameMode::FFA:
            return std::string(gx_GameTexts::FFA);
        case GameMode::CTF:
            return std::string(gx_GameTexts::CTF);
        default:
            return std::string(NameOf(mode));
    }
}

bool PlayerProperties::isTeamMate(const Player* p) {
    RoomConnection* connection = RoomConnection::Current();
    const Player* local = connection ? connection->LocalPlayer() : nullptr;
    return GetPlayerTeam(p) == GetPlayerTeam(local);
}

std::vector<const Player*> PlayerProperties::GetPlayersInTeam(Team team) {
    std::vector<const Player*> out;
    RoomConnection* connection = RoomConnection::Current();
    if (connection == nullptr || !connection->inRoom()) return out;
    std::vector<const Player*> all;
    connection->Players(all);
    for (const Player* p : all) {
        if (GetPlayerTeam(p) == team) out.push_back(p);
    }
    return out;
}

std::string PlayerProperties::PLAYER_CLASS_KEY() {
    return Format("{0}.playerclass", Application::productName());
}

void PlayerProperties::SavePlayerClass(PlayerClass pc) {
    PlayerPrefs::SetInt(PLAYER_CLASS_KEY(), static_cast<int>(pc));
}

PlayerClass PlayerProperties::GetSavePlayerClass(PlayerClass /*pc*/) {
    const int stored = PlayerPrefs::GetInt(PLAYER_CLASS_KEY(), 0);
    return stored >= 1 && stored <= 3 ? static_cast<PlayerClass>(stored) : PlayerClass::Assault;
}

}  // namespace kora
