#include "player/delay_smooth.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(gx_DelaySmooth) {
    d.Field("MovementAmount", &gx_DelaySmooth::MovementAmount);
    d.Field("Smoothness", &gx_DelaySmooth::Smoothness);
}

void gx_DelaySmooth::Awake() {
    gx_ManagedBehaviour::Awake();
    amount_ = MovementAmount;
}

}  // namespace kora
