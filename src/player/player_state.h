#pragma once
// The movement state of a player body, reported to the weapon bob, the gun and the other clients.
#include <cstdint>

namespace kora {

enum class PlayerState : int32_t {
    Idle = 0,
    Walking = 1,
    Running = 2,
    Crouching = 3,
    Jumping = 4,
    Climbing = 5
};

}  // namespace kora
