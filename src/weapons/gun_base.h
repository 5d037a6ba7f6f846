#pragma once
// What the gun manager and the HUD read of a first-person weapon: its catalogue entry, its id, the magazine
// and whether it is aimed or firing.
#include "core/gun_info.h"
#include "core/managed_behaviour.h"

namespace kora {

class gx_GunBase : public gx_ManagedBehaviour {
  public:
    gx_GunInfo Info;
    int GunID = 0;
    int bulletsLeft = 0;
    bool isAimed = false;
    bool isFiring = false;
};

}  // namespace kora
