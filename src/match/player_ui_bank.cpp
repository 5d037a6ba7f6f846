#include "match/player_ui_bank.h"

#include "match/match_instance.h"
#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(gx_PlayerUIBank) {
    d.Field("HealthText", &gx_PlayerUIBank::HealthText);
    d.Field("HealthBar", &gx_PlayerUIBank::HealthBar);
    d.Field("DamageAlpha", &gx_PlayerUIBank::DamageAlpha);
    d.Field("AmmoText", &gx_PlayerUIBank::AmmoText);
    d.Field("ClipText", &gx_PlayerUIBank::ClipText);
    d.Field("AmmoColorLow", &gx_PlayerUIBank::AmmoColorLow);
    d.Field("AmmoColorHigh", &gx_PlayerUIBank::AmmoColorHigh);
    d.Field("PlayerStateIcon", &gx_PlayerUIBank::PlayerStateIcon);
    d.Field("DamageIndicator", &gx_PlayerUIBank::DamageIndicator);
    d.Field("KillZoneUI", &gx_PlayerUIBank::KillZoneUI);
}

gx_PlayerUIBank* gx_PlayerUIBank::Instance() {
    return FindMatchInstance<gx_PlayerUIBank>();
}

void gx_PlayerUIBank::UpdateWeaponState(int bulletsLeft, int reserve, int bulletsPerClip, bool knife) {
    Text* ammo = AmmoText.get();
    Text* clip = ClipText.get();
    if (ammo == nullptr && clip == nullptr) return;
    const float fraction =
        bulletsPerClip > 0 ? static_cast<float>(bulletsLeft) / static_cast<float>(bulletsPerClip) : 0;
    const Color colour = knife ? Color(1, 1, 1, 1) : Color::Lerp(AmmoColorLow, AmmoColorHigh, fraction);
    if (ammo != nullptr) {
        ammo->text = knife ? std::string("--") : std::to_string(bulletsLeft);
        ammo->color = colour;
    }
    if (clip != nullptr) {
        clip->text = knife ? std::string("/ --") : "/ " + std::to_string(reserve);
        clip->color = colour;
    }
}

}  // namespace kora
