/*
 * Passes damage calls on to one gx_AIShooterHealth, so boxes that share an owner feed the same
 * health, and a box without one drops the hit. An owner set in the data wins; Awake searches the
 * parents only when it is unset.
 */
#include "bots/ai_hit_box.h"

#include "bots/ai_shooter_health.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"

namespace kora {

KORA_COMPONENT(gx_AIHitBox) {
    d.Field("AI", &gx_AIHitBox::AI);
    d.Field("isHead", &gx_AIHitBox::isHead);
}

void gx_AIHitBox::Awake() {
    m_Collider = GetComponent<Collider>();
    if (!AI) AI = GetComponentInParent<gx_AIShooterHealth>();
}

void gx_AIHitBox::DoDamage(int damage, const std::string& weapon, Vector3 direction, int viewID, bool fromBot,
                           Team team, bool) {
    // The box, not the caller's unnamed head flag, decides on a headshot.
    if (gx_AIShooterHealth* health = AI.get())
        health->DoDamage(isHead ? 100 : damage, weapon, direction, viewID, fromBot, team, isHead);
}

void gx_AIHitBox::DoRepetingDamage(int damage, int each, const std::optional<DamageData>& info) {
    if (gx_AIShooterHealth* health = AI.get()) health->DoRepetingDamage(damage, each, info);
}

void gx_AIHitBox::CancelRepetingDamage() {
    if (gx_AIShooterHealth* health = AI.get()) health->CancelRepetingDamage();
}

}  // namespace kora
