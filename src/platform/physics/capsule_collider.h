#pragma once

#include "platform/physics/collider.h"

namespace kora {

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end
    int direction = 1;    // 0 X, 1 Y, 2 Z
    phys::ShapeDesc BuildShape(Vector3 lossyScale) const override;
};

}  // namespace kora
