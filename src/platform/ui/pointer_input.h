#pragma once
// One pointer sample for the event system: a finger (id >= 0) or a mouse button (negative ids). The input
// model turns its touches and buttons into these once per frame.

#include <cstdint>

#include "platform/engine/math.h"

namespace kora {

enum class PointerPhase : uint8_t { Down, Move, Up, Cancel };

struct PointerInput {
    int pointerId = 0;
    PointerPhase phase = PointerPhase::Down;
    Vector2 position;  // screen pixels, origin bottom-left
};

}  // namespace kora
