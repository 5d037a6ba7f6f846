/*
 * Reads and writes the match data kept in property tables: a player's score, kills, deaths, team
 * and role, and the two team scores of a room. Reads go through PropertyValues, so an absent or
 * wrongly typed number comes back as 0 and such a text as no value. Writes of a player's counters
 * meet in AddToCounter, which accepts only the local player inside a room, while team scores are
 * handed to the runtime's TeamScoreWriter. The chosen soldier class is kept apart, in the device
 * preferences.
 */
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
#include "platform/net/network_client.h"

namespace kora {

int PlayerProperties::GetPlayerScore(net::Player player) {
    return PropertyValues::Int(player.CustomProperties(), PropertiesKeys::ScoreKey);
}

int PlayerProperties::GetKills(net::Player player) {
    return PropertyValues::Int(player.CustomProperties(), PropertiesKeys::KillsKey);
}

int PlayerProperties::GetDeaths(net::Player player) {
    return PropertyValues::Int(player.CustomProperties(), PropertiesKeys::DeathsKey);
}

void PlayerProperties::AddToCounter(net::Player p, std::string_view key, int amount) {
    if (!p.Exists() || !net::NetworkClient::Get().InRoom()) {
        Debug::LogWarning(Format("{0} not written: no player or not in a room", key));
        return;
    }
    // Each client owns its table; the service refuses writes to another player's.
    if (!p.IsLocal()) {
        Debug::LogError(
            Format("{0} of '{1}' not written: only the owner writes a player's table", key, p.NickName()));
        return;
    }
    // Read, add, write back: with Kills at 4 and an amount of 1 the table gets 5. No expected
    // value goes along, which works because a player's table has a single writer; team scores have
    // several and need the compare-and-set of TeamScoreWriter.
    const int current = PropertyValues::Int(p.CustomProperties(), key);
    // Stored as int32_t, the one type PropertyValues::Int accepts; any other type would be logged
    // as an error and read as 0.
    p.SetCustomProperties({{std::string(key), net::Value(static_cast<int32_t>(current + amount))}});
}

void PlayerProperties::PostScore(net::Player player, int ScoreToAdd) {
    AddToCounter(player, PropertiesKeys::ScoreKey, ScoreToAdd);
}

void PlayerProperties::PostKill(net::Player p, int kills) {
    AddToCounter(p, PropertiesKeys::KillsKey, kills);
}

void PlayerProperties::PostDeaths(net::Player p, int deaths) {
    AddToCounter(p, PropertiesKeys::DeathsKey, deaths);
}

int PlayerProperties::GetRoomScore(const net::ValueTable& room, Team team) {
    if (team == Team::Delta) return PropertyValues::Int(room, PropertiesKeys::Team1Score);
    if (team == Team::Recon) return PropertyValues::Int(room, PropertiesKeys::Team2Score);
    return 0;
}

void PlayerProperties::SetTeamScore(Team t) {
    // The writer must be the runtime's shared one, because it holds the increases still waiting
    // for their outcome.
    Runtime::Get().Service<TeamScoreWriter>().Add(t == Team::Delta ? Team::Delta : Team::Recon, 1);
}

// The comparison is exact, case included: "delta" reads as None.
Team PlayerProperties::GetPlayerTeam(net::Player p) {
    auto text = PropertyValues::String(p.CustomProperties(), PropertiesKeys::TeamKey);
    if (!text) return Team::None;
    if (*text == "Recon") return Team::Recon;
    if (*text == "Delta") return Team::Delta;
    if (*text == "All") return Team::All;
    return Team::None;
}

std::string PlayerProperties::GetTeamName(Team t) {
    // Without game data the built-in names and colours below stand in.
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

std::string PlayerProperties::NickNameAndRole(net::Player p) {
    auto role = PropertyValues::String(p.CustomProperties(), PropertiesKeys::UserRole);
    if (!role) return p.NickName();
    // The placeholders are numbered, so the second argument comes first: nickname "Ann" with role
    // "Mod" gives "<b>Mod</b> Ann".
    return Format("<b>{1}</b> {0}", p.NickName(), *role);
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

// Compares nothing but the two team values, so the local player is its own mate and two players
// who both read as None match as well.
bool PlayerProperties::isTeamMate(net::Player p) {
    return GetPlayerTeam(p) == GetPlayerTeam(net::NetworkClient::Get().LocalPlayer());
}

// Empty outside a room. Asking for Team::None collects the players whose team is missing or not
// recognised.
std::vector<net::Player> PlayerProperties::GetPlayersInTeam(Team team) {
    std::vector<net::Player> out;
    net::NetworkClient& client = net::NetworkClient::Get();
    if (!client.InRoom()) return out;
    for (net::Player p : client.PlayerList()) {
        if (GetPlayerTeam(p) == team) out.push_back(p);
    }
    return out;
}

std::string PlayerProperties::PLAYER_CLASS_KEY() {
    return Format("{0}.playerclass", Application::productName());
}

void PlayerProperties::SavePlayerClass(PlayerClass pc) {
    // The enumerator's number is what gets stored, so renumbering PlayerClass would change the
    // meaning of saved choices.
    PlayerPrefs::SetInt(PLAYER_CLASS_KEY(), static_cast<int>(pc));
}

PlayerClass PlayerProperties::GetSavePlayerClass(PlayerClass /*pc*/) {
    const int stored = PlayerPrefs::GetInt(PLAYER_CLASS_KEY(), 0);
    // The range check keeps the cast inside the enumeration: a stored 2 gives Support, a stored 7
    // gives Assault.
    return stored >= 1 && stored <= 3 ? static_cast<PlayerClass>(stored) : PlayerClass::Assault;
}

}  // namespace kora
