/*
 * A box collider whose size holds full edge lengths before scaling.
 */
#pragma once

#include "platform/physics/collider.h"

namespace kora {

class BoxCollider : public Collider {
  public:
    Vector3 size{1, 1, 1};
    phys::ShapeDesc BuildShape(Vector3 lossyScale) const override;
};

}  // namespace kora
