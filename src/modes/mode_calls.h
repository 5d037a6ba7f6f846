#pragma once
// What the objectives ask of a remote call beyond its sender (whether it belongs to the round being played,
// how long ago it was sent on the shared clock) and of the match (whether it is being played).
#include "platform/net/message_info.h"

namespace kora {

class ModeCalls {
  public:
    // Sent before the current round began: a buffered call of an earlier round of a `Rounds` match, which
    // a joiner must not replay into this one.
    static bool FromEarlierRound(const net::MessageInfo& info);
    // Seconds since the call was sent on the shared clock; never negative.
    static float Age(const net::MessageInfo& info);
    // The match is being played: not waiting for players and the round not over. Objectives take no
    // touch, plant or capture otherwise.
    static bool MatchOn();
};

}  // namespace kora
