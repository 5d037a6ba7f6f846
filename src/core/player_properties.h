#pragma once
// Reads and writes of the per-player counters, the team scores and the team vocabulary, over the current
// runtime's room client. Only the local player's table can be written.

#include <string>
#include <vector>

#include "core/match_types.h"
#include "core/player_class.h"
#include "platform/engine/math.h"
#include "platform/net/player.h"
#include "platform/net/value.h"

namespace kora {

class PlayerProperties {
  public:
    static int GetPlayerScore(net::Player player);
    static int GetKills(net::Player player);
    static int GetDeaths(net::Player player);
    static void PostScore(net::Player player, int ScoreToAdd);
    static void PostKill(net::Player p, int kills);
    static void PostDeaths(net::Player p, int deaths);

    // "Team1Score" for Delta, "Team2Score" for Recon; 0 when absent or for any other team.
    static int GetRoomScore(const net::ValueTable& room, Team team);
    // +1 to the score of Delta when `t` is Delta, otherwise of Recon (compare-and-set, see TeamScoreWriter).
    static void SetTeamScore(Team t);

    // "Recon", "Delta", "All" by name; "None", any other text or no value: None.
    static Team GetPlayerTeam(net::Player p);
    static std::string GetTeamName(Team t);
    static Color GetTeamColor(Team t);
    // "<b>{role}</b> {nick}" when the player has a role value (even an empty one), else the nickname.
    static std::string NickNameAndRole(net::Player p);
    static std::string GetName(GameMode mode);
    static bool isTeamMate(net::Player p);
    // The current room's players whose team is `team`, in room order.
    static std::vector<net::Player> GetPlayersInTeam(Team team);

    static void SavePlayerClass(PlayerClass pc);
    // The stored class when it is 1, 2 or 3, otherwise Assault.
    static PlayerClass GetSavePlayerClass(PlayerClass pc = PlayerClass::Assault);
    static std::string PLAYER_CLASS_KEY();

  private:
    static void AddToCounter(net::Player p, std::string_view key, int amount);
};

}  // namespace kora
