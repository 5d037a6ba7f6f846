/*
 * Keeps a bot's health and a record of the latest hit; repeated damage runs on a named timer that
 * feeds the same DoDamage.
 */
#include "weapons/ai_shooter_health.h"

#include <algorithm>

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(gx_AIShooterHealth) {
    d.Field("Health", &gx_AIShooterHealth::Health);
}

void gx_AIShooterHealth::DoDamage(int damage, const std::string& weapon, Vector3, int, bool, Team team,
                                  bool) {
    // Stops at zero: 30 health hit for 50 leaves 0.
    Health = std::max(0.0f, Health - static_cast<float>(damage));
    ++Hits;
    LastWeapon = weapon;
    LastTeam = team;
}

void gx_AIShooterHealth::DoRepetingDamage(int damage, int each, const std::optional<DamageData>& info) {
    const std::string weapon = info ? std::to_string(info->GunID) : std::string();
    // A new repeating source replaces the running one instead of adding to it.
    CancelInvoke("MakeDamageRepeting");
    InvokeRepeating(
        "MakeDamageRepeting", 0.0f, static_cast<float>(std::max(each, 1)),
        [this, damage, weapon] { DoDamage(damage, weapon, Vector3(), 0, false, Team::All, false); });
}

}  // namespace kora
