/*
 * A ball-shaped collider whose radius is stored before scaling.
 */
#pragma once

#include "platform/physics/collider.h"

namespace kora {

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;
    phys::ShapeDesc BuildShape(Vector3 lossyScale) const override;
};

}  // namespace kora
