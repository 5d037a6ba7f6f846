#pragma once
// On the first-person weapon holder: what the guns and the gun manager tell the other clients, forwarded to
// the player sync of the root (nothing without one, e.g. offline test rigs).
#include "core/match_types.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_PlayerSync;

class gx_SyncWeapon : public Component {
  public:
    void Firing(GunType type, Vector3 hitPosition);
    void FiringGrenade(float spread, Vector3 position, Quaternion rot, Vector3 angular);
    void SyncOffAmmoGrenade(bool active);
    void SetBlockWeapon(bool blocked);

    void Awake() override;

  private:
    gx_PlayerSync* Sync();

    Ref<gx_PlayerSync> sync_;
};

}  // namespace kora
