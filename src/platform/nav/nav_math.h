#pragma once

#include <cmath>

#include "platform/engine/math.h"

namespace kora::nav {

// Detour trusts its inputs; a NaN or infinite coordinate would spread into agent positions and transforms.
inline bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// A designer value usable as a speed, acceleration or distance: finite and not negative, else 0.
inline float NonNegative(float v) {
    return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

}  // namespace kora::nav
