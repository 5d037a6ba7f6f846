/*
 * Passes a hit on one body part to the damage manager it refers to, and drops the hit when that
 * reference is empty.
 */
#include "player/body_part.h"

#include "platform/engine/component_registry.h"
#include "player/damage_data.h"
#include "player/player_damage_manager.h"

namespace kora {

KORA_COMPONENT(gx_BodyPart) {
    d.Field("multiplier", &gx_BodyPart::multiplier);
    d.Field("HealtScript", &gx_BodyPart::HealtScript);
    d.Field("TakeHeatShot", &gx_BodyPart::TakeHeatShot);
}

void gx_BodyPart::GetDamage(float damage, const std::string& t_from, DamageCause cause, Vector3 direction,
                            int weapon_ID) {
    gx_PlayerDamageManager* manager = HealtScript.get();
    if (manager == nullptr) return;
    DamageData e;
    // The bonus is a flat amount, not a factor: 20 damage on a part with multiplier 5 arrives as
    // 25.
    e.Damage = damage + multiplier;
    e.From = t_from;
    e.Cause = cause;
    e.Direction = direction;
    e.isHeadShot = TakeHeatShot;
    e.GunID = weapon_ID;
    manager->GetDamage(e);
}

}  // namespace kora
