#pragma once
// What bullets, blasts, knives and fire areas hit on a collider tagged "AI": a bot's hit box or its health.
// The bot folder implements it; this folder only deals the damage.
#include <optional>
#include <string>

#include "core/match_types.h"
#include "platform/engine/math.h"
#include "player/damage_data.h"

namespace kora {

class BotDamageTarget {
  public:
    virtual ~BotDamageTarget() = default;
    // `viewID` is the attacker's view (a player's object or a bot), `team` the attacker's team.
    virtual void DoDamage(int damage, const std::string& weapon, Vector3 direction, int viewID, bool fromBot,
                          Team team, bool headShot) = 0;
    // Periodic damage while the bot stands in a fire area, credited to the thrower of `info`.
    virtual void DoRepetingDamage(int damage, int each, const std::optional<DamageData>& info) = 0;
    virtual void CancelRepetingDamage() = 0;
};

}  // namespace kora
