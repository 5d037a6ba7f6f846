#pragma once
// One portion of damage with its origin, filled in by every damage source.
#include <string>

#include "platform/engine/math.h"
#include "platform/net/player.h"
#include "player/damage_cause.h"

namespace kora {

struct DamageData {
    float Damage = 10;
    std::string From;  // attacker's nick name or bot name
    DamageCause Cause = DamageCause::Player;
    Vector3 Direction;  // where the damage came from
    bool isHeadShot = false;
    int GunID = 0;
    net::Player Actor;  // the client the damage originated on (set by blasts; not sent)
};

}  // namespace kora
