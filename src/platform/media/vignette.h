#pragma once
// A screen-space vignette drawn over its camera's picture: between the inner and the outer distance from the
// centre (fractions of the picture's half diagonal) the picture fades from the inner colour to the outer one
// and loses saturation. Headless it is data; the presenter draws it after the camera's scene.

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kora {

class Vignette : public Component {
  public:
    Vector2 center{0.5f, 0.5f};  // picture fractions, origin bottom-left
    float innerDistance = 0.5f;
    float outerDistance = 1.0f;
    float falloff = 1.0f;  // exponent of the ramp between the two distances
    Color innerColor{1, 1, 1, 0};
    Color outerColor{0, 0, 0, 1};
    float saturation = 1.0f;  // colour kept at the outer distance (0 grey, 1 unchanged)
};

}  // namespace kora
