#include "weapons/attachment_gun_modifier.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "weapons/gun.h"

namespace kora {

KORA_COMPONENT(gx_AttachmentGunModifier) {
    d.Field("OverrideAimPosition", &gx_AttachmentGunModifier::OverrideAimPosition);
    d.Field("AimPosition", &gx_AttachmentGunModifier::AimPosition);
    d.Field("OverrdieFireSound", &gx_AttachmentGunModifier::OverrdieFireSound);
    d.Field("FireSound", &gx_AttachmentGunModifier::FireSound);
    d.Field("AddBullets", &gx_AttachmentGunModifier::AddBullets);
    d.Field("ExtraBullets", &gx_AttachmentGunModifier::ExtraBullets);
    d.Field("m_Gun", &gx_AttachmentGunModifier::m_Gun);
}

void gx_AttachmentGunModifier::OnEnable() {
    gx_Gun* gun = m_Gun.get();
    if (gun == nullptr) return;
    if (OverrideAimPosition) gun->AimPosition = AimPosition;
    if (AddBullets && added_ == 0 && ExtraBullets > 0) {
        gun->bulletsPerClip += ExtraBullets;
        added_ = ExtraBullets;
    }
}

void gx_AttachmentGunModifier::OnDisable() {
    gx_Gun* gun = m_Gun.get();
    // Hidden with its weapon (a switch) it still belongs to the gun; only a hidden attachment gives back.
    if (gun == nullptr || added_ == 0 || gameObject().activeSelf()) return;
    gun->bulletsPerClip -= added_;
    // Rounds loaded beyond the smaller magazine leave with it.
    gun->bulletsLeft = std::min(gun->bulletsLeft, gun->bulletsPerClip);
    added_ = 0;
}

}  // namespace kora
