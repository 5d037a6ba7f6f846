#include "match/player_ui_bank.h"

#include "match/match_instance.h"
#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(gx_PlayerUIBank) {
    d.Field("HealthText", &gx_PlayerUIBank::HealthText);
    d.Field("HealthBar", &gx_PlayerUIBank::HealthBar);
    d.Field("DamageAlpha", &gx_PlayerUIBank::DamageAlpha);
    d.Field("PlayerStateIcon", &gx_PlayerUIBank::PlayerStateIcon);
}

gx_PlayerUIBank* gx_PlayerUIBank::Instance() {
    return FindMatchInstance<gx_PlayerUIBank>();
}

}  // namespace kora
