#pragma once
// The scoreboard's view of the bots: the bot manager registers itself here when it starts, and the HUD
// lists its statistics table. Without one (a room without bots) the HUD lists players only.
#include <memory>
#include <vector>

#include "match/bots_stats.h"
#include "platform/engine/component.h"

namespace kora {

class IBotStatistics {
  public:
    virtual ~IBotStatistics() = default;
    virtual bool BotsActive() const = 0;
    // The statistics table, in the bot manager's order; a record leaves it with its bot.
    virtual const std::vector<std::shared_ptr<BotsStats>>& BotsStatisticsTable() const = 0;
};

class BotStatistics {
  public:
    // `manager` must implement IBotStatistics; it is forgotten when destroyed.
    static void Register(Component& manager);
    // The registered bot manager of this runtime, or null.
    static IBotStatistics* Find();
};

}  // namespace kora
