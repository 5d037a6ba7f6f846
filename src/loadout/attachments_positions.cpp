/*
 * Gives indexed access to the roots and anchors of the four groups and records where the roots
 * rest. Root and Anchor use the same category order, so one index k pairs a root with its anchor
 * and with defaultPositions[k].
 */
#include "loadout/attachments_positions.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_STRUCT(gx_AttachmentsPositions) {
    d.Field("BarrelRoot", &gx_AttachmentsPositions::BarrelRoot);
    d.Field("OpticsRoot", &gx_AttachmentsPositions::OpticsRoot);
    d.Field("FeederRoot", &gx_AttachmentsPositions::FeederRoot);
    d.Field("CylinderRoot", &gx_AttachmentsPositions::CylinderRoot);
    d.Field("BarrelPosition", &gx_AttachmentsPositions::BarrelPosition);
    d.Field("OpticPosition", &gx_AttachmentsPositions::OpticPosition);
    d.Field("FeederPosition", &gx_AttachmentsPositions::FeederPosition);
    d.Field("CylinderPosition", &gx_AttachmentsPositions::CylinderPosition);
}

// Call this while the roots are still at rest: a call after they have moved would record the moved
// positions as the ones to return to. An absent root leaves its array element as it was.
void gx_AttachmentsPositions::Init() {
    for (int k = 0; k < 4; ++k)
        if (Transform* root = Root(k)) defaultPositions[static_cast<size_t>(k)] = root->localPosition();
}

Transform* gx_AttachmentsPositions::Root(int k) const {
    switch (k) {
        case 0:
            return BarrelRoot.get();
        case 1:
            return OpticsRoot.get();
        case 2:
            return FeederRoot.get();
        case 3:
            return CylinderRoot.get();
        default:
            return nullptr;
    }
}

Transform* gx_AttachmentsPositions::Anchor(int k) const {
    switch (k) {
        case 0:
            return BarrelPosition.get();
        case 1:
            return OpticPosition.get();
        case 2:
            return FeederPosition.get();
        case 3:
            return CylinderPosition.get();
        default:
            return nullptr;
    }
}

}  // namespace kora
