#pragma once
// How a named input axis turns raw input into a value.

#include <string>

#include "platform/media/key_code.h"

namespace kora {

struct AxisSettings {
    enum class Source { Keys, PointerX, PointerY, ScrollWheel };

    std::string name;
    Source source = Source::Keys;
    KeyCode positive = KeyCode::None;
    KeyCode negative = KeyCode::None;
    KeyCode altPositive = KeyCode::None;
    KeyCode altNegative = KeyCode::None;
    // Keys: units per second towards the pressed direction. Pointer and wheel: scale of a pixel / notch.
    float sensitivity = 3.0f;
    float gravity = 3.0f;  // keys: units per second back to zero when released
    float dead = 0.001f;
    bool snap = true;  // keys: pressing the opposite direction jumps through zero at once
    bool invert = false;
};

}  // namespace kora
