#pragma once
// The local player's focus ray: while the player stands in the volume of a pick-up in look mode, every
// `CheckFrameRate`-th frame a ray from the camera finds the pick-up looked at and shows its prompt.
#include <cstdint>
#include <vector>

#include "core/managed_behaviour.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_GunPickUp;

class gx_CameraRay : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_CameraRay)

    int CheckFrameRate = 5;
    float DistanceCheck = 2;
    int DetectLayers = -1;
    int currentFrame = 0;
    Ref<gx_GunPickUp> gunPickup;
    std::vector<uint8_t> activers;

    bool Checking() const { return checking_; }
    void SetActiver(bool add, uint8_t id);

    void OnUpdate() override;

  private:
    void Cast();
    bool checking_ = false;
};

}  // namespace kora
