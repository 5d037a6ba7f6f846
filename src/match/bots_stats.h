#pragma once
// One bot's statistics record, shared by the bot manager's table and the bot that adopted it, and copied
// into the scoreboard's bot rows. One definition for both folders: the scoreboard sits below the bots.
#include <cstdint>
#include <string>

#include "core/match_types.h"

namespace kora {

struct BotsStats {
    std::string Name;
    int32_t Kills = 0;
    int32_t Deaths = 0;
    int32_t Score = 0;
    kora::Team Team = kora::Team::None;
    int32_t ViewID = 0;
};

}  // namespace kora
