#pragma once
// Reads and writes of the per-player counters, the team scores and the team vocabulary, over the current
// runtime's room connection. Only the local player's table can be written.

#include <string>
#include <vector>

#include "core/match_types.h"
#include "core/player_class.h"
#include "core/room_connection.h"
#include "platform/engine/math.h"

namespace kora {

using Player = RoomPlayer;

class PlayerProperties {
  public:
    static int GetPlayerScore(const Player* player);
    static int GetKills(const Player* player);
    static int GetDeaths(const Player* player);
    static void PostScore(const Player* player, int ScoreToAdd);
    static void PostKill(const Player* p, int kills);
    static void PostDeaths(const Player* p, int deaths);

    // "Team1Score" for Delta, "Team2Score" for Recon; 0 when absent or for any other team.
    static int GetRoomScore(const net::ValueTable& room, Team team);
    // +1 to the score of Delta when `t` is Delta, otherwise of Recon (compare-and-set, see TeamScoreWriter).
    static void SetTeamScore(Team t);

    // "Recon", "Delta", "All" by name; "None", any other text or no value: None.
    static Team GetPlayerTeam(const Player* p);
    static std::string GetTeamName(Team t);
    static Color GetTeamColor(Team t);
    // "<b>{role}</b> {nick}" when the player has a role value (even an empty one), else the nickname.
    static std::string NickNameAndRole(const Player* p);
    static std::string GetName(GameMode mode);
    static bool isTeamMate(const Player* p);
    // The current room's players whose team is `team`, in room order.
    static std::vector<const Player*> GetPlayersInTeam(Team team);

    static void SavePlayerClass(PlayerClass pc);
    // The stored class when it is 1, 2 or 3, otherwise Assault.
    static PlayerClass GetSavePlayerClass(PlayerClass pc = PlayerClass::Assault);
    static std::string PLAYER_CLASS_KEY();

  private:
    static void AddToCounter(const Player* p, std::string_view key, int amount);
};

}  // namespace kora
