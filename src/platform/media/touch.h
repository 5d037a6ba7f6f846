#pragma once
// One finger on the screen during one frame. Positions are screen pixels, origin bottom-left, y up.

#include <cstdint>

#include "platform/engine/math.h"

namespace kora {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // movement since the previous frame
    float deltaTime = 0;    // seconds since the previous frame
    int tapCount = 1;       // quick taps near the same spot count up
    TouchPhase phase = TouchPhase::Began;
};

enum class CursorLockMode : uint8_t { None, Locked, Confined };

}  // namespace kora
