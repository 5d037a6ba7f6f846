#pragma once
// One hit box of a player body: a hit on it becomes a DamageData for the body's damage manager, with the
// part's bonus added (damage + multiplier) and the head-shot flag of the part.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "player/damage_cause.h"

namespace kora {

class gx_PlayerDamageManager;

class gx_BodyPart : public Component {
  public:
    float multiplier = 1;
    Ref<gx_PlayerDamageManager> HealtScript;
    bool TakeHeatShot = false;

    void GetDamage(float damage, const std::string& t_from, DamageCause cause, Vector3 direction,
                   int weapon_ID);
};

}  // namespace kora
