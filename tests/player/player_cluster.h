#pragma once
// A match cluster whose clients have spawned and lost their spawn protection: client i plays for team
// `teams[i]`, and the copies of every player object are reachable on every client.
#include <string>
#include <vector>

#include "hud/kill_feed.h"
#include "match_cluster.h"
#include "platform/net/net_view.h"
#include "player/body_part.h"
#include "player/body_part_manager.h"
#include "player/player_damage_manager.h"

namespace kora::test {

class PlayerCluster : public MatchCluster {
  public:
    // 1 Delta, 2 Recon, 0 All (free-for-all).
    explicit PlayerCluster(std::vector<int> teams, std::string mode = "TDM", double latency = 0.03)
        : MatchCluster(static_cast<int>(teams.size()), 0.02f, latency),
          teams_(std::move(teams)),
          mode_(mode) {}

    std::string map = "Harbor";  // the map Play opens

    // Every client in the room, in its team, spawned (after the match start) and past protection.
    bool Play(int n = -1);

    // The view id of client j's player object (0 when it has none).
    int ViewOf(int j);
    // Client i's copy of client j's player.
    gx_PlayerDamageManager* Health(int i, int j);
    // The hit box `part` of client i's copy of client j's player.
    gx_BodyPart* Part(int i, int j, const std::string& part);
    // Client i's shooter hits client j's copy on `part` with `damage` of weapon `gun`.
    void Hit(int i, int j, float damage, const std::string& part = "Spine", int gun = 0);
    // Health of j's player as seen by every client, in client order.
    std::vector<float> HealthEverywhere(int j);
    int Kills(int i);
    int Deaths(int i);
    int Score(int i);
    int RoomScore(int i, const char* key);
    gx_KillFeed& Feed(int i) { return *Get<gx_KillFeed>(i); }
    bool HasPlayer(int i) { return gm(i).OurPlayer.get() != nullptr; }

  private:
    std::vector<int> teams_;
    std::string mode_;
};

}  // namespace kora::test
