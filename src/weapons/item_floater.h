#pragma once
// Bobs an item up and down: from where it was enabled to `amount` above and back, each leg `speed` seconds.
#include "core/managed_behaviour.h"
#include "platform/engine/math.h"

namespace kora {

class gx_ItemFloater : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_ItemFloater)

    float amount = 1;
    float speed = 4;

    void OnEnable() override;
    void OnUpdate() override;

  private:
    Vector3 a_, b_;
    float t_ = 0;
    bool up_ = true;
};

}  // namespace kora
