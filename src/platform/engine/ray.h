#pragma once
// A half-line from an origin along a unit direction; cameras make them and physics casts them.

#include "platform/engine/math.h"

namespace kora {

struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward;

    Ray() = default;
    Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace kora
