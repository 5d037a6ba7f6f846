#pragma once
// Stand-in for the master's bot manager: the kill of a player by a bot is credited to the bot's record.
// Bots and their records come with the bots issue; until then the call is logged.
#include <string>

#include "platform/engine/component.h"

namespace kora {

class gx_AIMananger : public Component {
  public:
    static gx_AIMananger* Instance();

    int BotKills = 0;

    void SetBotKill(const std::string& killerName);
};

}  // namespace kora
