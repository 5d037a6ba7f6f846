#pragma once
// The view kick of the local player's guns, on the camera's recoil pivot: each shot adds to `Recoil` (up to
// MaxRecoil); while the current gun fires the pivot turns up toward the kick, otherwise it settles back to
// rest and the kick follows the pivot's signed pitch, so a settled view never counts as a full kick.
#include "core/managed_behaviour.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_GunManager;

class gx_Recoil : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_Recoil)

    float MaxRecoil = 5;
    float RecoilSpeed = 2;
    float Recoil = 0;
    Vector3 RecoilRot;
    Ref<Transform> Pivot;
    Ref<gx_GunManager> GunManager;

    void SetRecoil(float amount, float speed);

    void Start() override;
    void OnUpdate() override;
};

}  // namespace kora
