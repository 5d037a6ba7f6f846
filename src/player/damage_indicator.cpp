#include "player/damage_indicator.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(gx_DamageIndicator) {}

void gx_DamageIndicator::AttackFrom(Vector3 direction) {
    LastAttack = direction;
    ++Attacks;
}

}  // namespace kora
