#pragma once
// One seat of a team: a real player's nick name or a bot's name; free for a bot when both are empty.
#include <string>

namespace kora {

struct PlayersSlots {
    std::string Player;
    std::string Bot;

    bool FreeForBot() const { return Player.empty() && Bot.empty(); }
};

}  // namespace kora
