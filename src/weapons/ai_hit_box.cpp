/*
 * Forwards a hit on a bot to the health component it refers to, always with the head shot flag
 * false; without one the hit is dropped.
 */
#include "weapons/ai_hit_box.h"

#include "platform/engine/component_registry.h"
#include "weapons/ai_shooter_health.h"

namespace kora {

KORA_COMPONENT(gx_AIHitBox) {
    d.Field("AIHealth", &gx_AIHitBox::AIHealth);
}

void gx_AIHitBox::DoDamage(int damage, const std::string& weapon, Vector3 direction, int viewID, bool fromBot,
                           Team team) {
    if (gx_AIShooterHealth* health = AIHealth.get())
        health->DoDamage(damage, weapon, direction, viewID, fromBot, team, false);
}

}  // namespace kora
