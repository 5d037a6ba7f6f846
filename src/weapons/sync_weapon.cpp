/*
 * Passes weapon events on to the gx_PlayerSync of the root object. Awake looks that component up
 * once and keeps the reference; each event then goes through Sync() and is dropped silently when
 * there is nothing behind it, so callers need no test.
 */
#include "weapons/sync_weapon.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "weapons/player_sync.h"

namespace kora {

KORA_COMPONENT(gx_SyncWeapon) {}

void gx_SyncWeapon::Awake() {
    sync_ = transform().root().gameObject().GetComponent<gx_PlayerSync>();
}

gx_PlayerSync* gx_SyncWeapon::Sync() {
    return sync_.get();
}

void gx_SyncWeapon::Firing(GunType type, Vector3 hitPosition) {
    if (gx_PlayerSync* s = Sync()) s->IsFire(type, hitPosition);
}

void gx_SyncWeapon::FiringGrenade(float spread, Vector3 position, Quaternion rot, Vector3 angular) {
    if (gx_PlayerSync* s = Sync()) s->IsFireGrenade(spread, position, rot, angular);
}

void gx_SyncWeapon::SyncOffAmmoGrenade(bool active) {
    if (gx_PlayerSync* s = Sync()) s->SetActiveGrenade(active);
}

void gx_SyncWeapon::SetBlockWeapon(bool blocked) {
    if (gx_PlayerSync* s = Sync()) s->SetWeaponBlocked(blocked);
}

}  // namespace kora
