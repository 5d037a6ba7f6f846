#pragma once
// Stand-in for a bot's hit box: hands a hit to the bot's health.
#include <string>

#include "core/match_types.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kora {

class gx_AIShooterHealth;

class gx_AIHitBox : public Component {
  public:
    Ref<gx_AIShooterHealth> AIHealth;

    void DoDamage(int damage, const std::string& weapon, Vector3 direction, int viewID, bool fromBot,
                  Team team);
};

}  // namespace kora
