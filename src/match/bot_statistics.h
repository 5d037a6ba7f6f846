#pragma once
// The scoreboard's view of the bots: the bot manager registers itself here when it starts, and the HUD
// lists its statistics table. Without one (a room without bots) the HUD lists players only.
#include <string>
#include <vector>

#include "core/match_types.h"
#include "platform/engine/component.h"

namespace kora {

struct BotsStats {
    std::string Name;
    int Kills = 0;
    int Deaths = 0;
    int Score = 0;
    Team team = Team::None;
};

class IBotStatistics {
  public:
    virtual ~IBotStatistics() = default;
    virtual bool BotsActive() const = 0;
    virtual const std::vector<BotsStats>& BotsStatistics() const = 0;
};

class BotStatistics {
  public:
    // `manager` must implement IBotStatistics; it is forgotten when destroyed.
    static void Register(Component& manager);
    // The registered bot manager of this runtime, or null.
    static IBotStatistics* Find();
};

}  // namespace kora
