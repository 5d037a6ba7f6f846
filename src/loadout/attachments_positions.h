#pragma once
// Where the preview's four attachment groups sit: the roots that hold each category's models, the anchors
// they fly to when the preview is separated, and the roots' own local positions to return to when it is
// united.
#include <array>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/transform.h"

namespace kora {

struct gx_AttachmentsPositions {
    Ref<Transform> BarrelRoot, OpticsRoot, FeederRoot, CylinderRoot;
    Ref<Transform> BarrelPosition, OpticPosition, FeederPosition, CylinderPosition;
    std::array<Vector3, 4> defaultPositions{};

    // Captures each present root's local position.
    void Init();
    // Root of category k (0 suppressor ... 3 magazine); null when absent or k is another category.
    Transform* Root(int k) const;
    Transform* Anchor(int k) const;
};

}  // namespace kora
