#pragma once
// A light for the presenter: kind, colour, intensity and range.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kora {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light : public Component {
  public:
    LightType type = LightType::Point;
    Color color = Color::white;
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    bool shadows = false;
};

}  // namespace kora
