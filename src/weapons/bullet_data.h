#pragma once
// A shot's parameters, handed from a gun to a bullet or projectile (each gun reuses one).
#include <string>

#include "platform/engine/math.h"

namespace kora {

struct BulletData {
    std::string WeaponName;
    float Damage = 0;
    Vector3 Position;  // where the shot came from
    float ImpactForce = 0;
    float MaxSpread = 0;
    float Spread = 0;
    float Speed = 0;
    float LifeTime = 0;
    int WeaponID = 0;
    bool isNetwork = false;  // another client's copy: visual only
};

}  // namespace kora
