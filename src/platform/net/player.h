#pragma once
// A player of the current room, by actor number. A handle, not a copy: its accessors read the current state
// of the runtime's NetworkClient, so keeping one across frames is safe; once the player left they read as
// empty.

#include <cstdint>
#include <string>

#include "platform/net/value.h"

namespace kora::net {

class Player {
  public:
    Player() = default;
    explicit Player(int32_t actorNumber) : actorNumber_(actorNumber) {}

    int32_t ActorNumber() const { return actorNumber_; }
    bool IsValid() const { return actorNumber_ > 0; }
    // Still in the room (or the local player, also offline).
    bool Exists() const;
    std::string NickName() const;
    std::string UserId() const;
    bool IsLocal() const;
    bool IsMasterClient() const;
    // Empty when the player is gone.
    const ValueTable& CustomProperties() const;
    // Only the local player writes its table; the service refuses other writes as well.
    bool SetCustomProperties(const ValueTable& properties, const ValueTable& expected = {}) const;

    bool operator==(const Player& other) const { return actorNumber_ == other.actorNumber_; }
    bool operator!=(const Player& other) const { return actorNumber_ != other.actorNumber_; }

  private:
    int32_t actorNumber_ = 0;
};

}  // namespace kora::net
