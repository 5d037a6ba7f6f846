#pragma once
// On the player: for the local one, a child "Compass" that turns with the player but never pitches, announced
// to the compass strip as its reference view.

#include "core/managed_behaviour.h"

namespace kora {

class gx_CompassMagnet : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_CompassMagnet)

    Ref<Transform> Compass;

    void Start() override;
    void OnUpdate() override;
};

}  // namespace kora
