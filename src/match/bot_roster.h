#pragma once
// What the match and the players ask of the bots, answered by the bot manager, which sits above these
// folders: the leading bot (kill limit, winner), a bot's team (feed colours) and a bot's kill credit. The
// manager registers itself when it wakes; without one every answer is "no bots".
#include <optional>
#include <string>
#include <string_view>

#include "core/match_types.h"

namespace kora {

class Component;

class BotRoster {
  public:
    struct Leader {
        std::string Name;
        int Kills = 0;
    };
    virtual ~BotRoster() = default;

    // The bot with the most kills; none when bots are off or have no records.
    virtual std::optional<Leader> LeadingBot() const = 0;
    // The team of the bot named so; none for a name that is no bot.
    virtual std::optional<Team> TeamOfBot(std::string_view name) const = 0;
    // The master credits a kill to the bot named so.
    virtual void CreditBotKill(std::string_view killerName) = 0;

    // The scene's roster, or null.
    static BotRoster* Find();
    static void Register(Component& self);
};

}  // namespace kora
