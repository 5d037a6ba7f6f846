#pragma once
// Stand-in for the damage-direction indicator on the local player: keeps where the last hit came from.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kora {

class gx_DamageIndicator : public Component {
  public:
    Vector3 LastAttack;
    int Attacks = 0;

    void AttackFrom(Vector3 direction);
};

}  // namespace kora
