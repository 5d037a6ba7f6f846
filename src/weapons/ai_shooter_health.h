#pragma once
// Stand-in for a bot's health, the target of bullets, blasts and fire areas on colliders tagged "AI". The
// bots issue gives it the bot's life; until then it keeps what it was dealt.
#include <optional>
#include <string>

#include "core/match_types.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "player/damage_data.h"

namespace kora {

class gx_AIShooterHealth : public Component {
  public:
    float Health = 100;
    int Hits = 0;
    std::string LastWeapon;
    Team LastTeam = Team::All;

    void DoDamage(int damage, const std::string& weapon, Vector3 direction, int viewID, bool fromBot,
                  Team team, bool headShot);
    void DoRepetingDamage(int damage, int each, const std::optional<DamageData>& info);
};

}  // namespace kora
