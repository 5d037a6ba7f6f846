#pragma once
// Bots over the match cluster: the bot copies of one client, one bot's copy on every client, and a bot put
// on Harbor by hand for the agent's and weapon's steps.
#include <string>
#include <vector>

#include "bots/ai_mananger.h"
#include "bots/ai_shooter_agent.h"
#include "bots/ai_shooter_health.h"
#include "bots/ai_shooter_weapon.h"
#include "match_cluster.h"
#include "platform/net/net_view.h"

namespace kora::test {

// Living bot copies on client i, in scene order.
std::vector<gx_AIShooterAgent*> Bots(MatchCluster& c, int i, bool includeDead = false);
// Client i's copy of the bot with that view, or null.
gx_AIShooterAgent* BotCopy(MatchCluster& c, int i, int viewId);
int ViewOf(const Component& c);
gx_AIMananger& Manager(MatchCluster& c, int i);

// A bot of `team` made by client i (the master) at `position`, named `name`, outside the manager's table.
gx_AIShooterAgent* PlaceBot(MatchCluster& c, int i, Team team, Vector3 position,
                            const std::string& name = "Tester");
// A plain object at `position` that a bot can take as its target.
Transform* PlaceMarker(MatchCluster& c, int i, Vector3 position, const std::string& name = "Marker");

// A room with bots of `mode` on Harbor, with `maxPlayers` seats, entered by the first `players` clients.
bool StartWithBots(MatchCluster& c, const std::string& mode, int maxPlayers, int players = -1,
                   int maxKills = 50);

}  // namespace kora::test
