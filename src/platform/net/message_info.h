#pragma once
// What a remote-call handler or stream reader learns about a message: its true sender (stamped by the
// service), the view it came through and the service time it was sent at.

#include <cstdint>

#include "platform/net/player.h"
#include "platform/net/value.h"

namespace kora::net {

class NetView;

struct MessageInfo {
    Player Sender;
    int32_t viewId = 0;
    double SentServerTime = 0.0;
    // Replayed from the room's cache to a client that joined after it was sent.
    bool replayed = false;
};

// A raised event as delivered to IOnEventCallback targets.
struct EventData {
    uint8_t Code = 0;
    Value CustomData;
    int32_t Sender = 0;
    double SentServerTime = 0.0;
};

}  // namespace kora::net
