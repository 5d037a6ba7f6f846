#pragma once
// Holds a client's room messages once it has joined, until the map's game manager resumes them, as the
// lobby does before it loads the map.
#include "platform/engine/component.h"
#include "platform/net/callbacks.h"

namespace kora::bench {

class RoomEntry : public Component, public net::IMatchmakingCallbacks {
  public:
    void OnJoinedRoom() override;
};

}  // namespace kora::bench
