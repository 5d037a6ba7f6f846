/*
 * Answers whether a remote call belongs to an earlier round, how old it is, and whether the match
 * is running. Outside a room no call counts as earlier and its age is 0.
 */
#include "modes/mode_calls.h"

#include <algorithm>
#include <string>

#include "core/property_values.h"
#include "match/game_manager.h"
#include "match/round_time.h"
#include "platform/net/network_client.h"

namespace kora {

namespace {

// The round reference travels as a 32-bit float: allow for its rounding.
constexpr double kReferenceSlack = 0.05;

}  // namespace

bool ModeCalls::FromEarlierRound(const net::MessageInfo& info) {
    net::NetworkClient& client = net::NetworkClient::Get();
    if (!client.InRoom()) return false;
    const net::ValueTable& room = client.RoomProperties();
    if (room.find(std::string(gx_RoundTime::StartTimeKey)) == room.end()) return false;
    const double reference = PropertyValues::Float(room, gx_RoundTime::StartTimeKey);
    // With a reference of 100.00, a call sent at 99.97 is kept and one sent at 99.90 is earlier.
    return info.SentServerTime + kReferenceSlack < reference;
}

bool ModeCalls::MatchOn() {
    const gx_GameManager* manager = gx_GameManager::Instance();
    if (manager != nullptr && manager->GameMatchState == MatchState::Waiting) return false;
    const gx_RoundTime* clock = gx_RoundTime::Instance();
    return clock == nullptr || !clock->isFinish;
}

float ModeCalls::Age(const net::MessageInfo& info) {
    net::NetworkClient& client = net::NetworkClient::Get();
    if (!client.InRoom() || info.SentServerTime <= 0) return 0;
    // A send time slightly ahead of this clock gives 0, not a negative age that would lengthen a
    // flag's return.
    return static_cast<float>(std::max(0.0, client.Time() - info.SentServerTime));
}

}  // namespace kora
