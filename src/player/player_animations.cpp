#include "player/player_animations.h"

#include "platform/engine/component_registry.h"
#include "platform/media/animator.h"

namespace kora {

KORA_COMPONENT(gx_PlayerAnimations) {}

void gx_PlayerAnimations::OnGetHit() {
    ++HitCount;
    if (Animator* animator = GetComponent<Animator>()) animator->SetTrigger("Hit");
}

}  // namespace kora
