/*
 * Interpolates between two world positions fixed in OnEnable, so a move made from elsewhere is
 * overwritten on the next update.
 */
#include "weapons/item_floater.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/time.h"

namespace kora {

KORA_COMPONENT(gx_ItemFloater) {
    d.Field("amount", &gx_ItemFloater::amount);
    d.Field("speed", &gx_ItemFloater::speed);
}

void gx_ItemFloater::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    a_ = transform().position();
    b_ = a_ + Vector3(0, amount, 0);
    t_ = 0;
    up_ = true;
}

void gx_ItemFloater::OnUpdate() {
    // A speed of zero or less avoids the division and makes the item jump between both ends on
    // each update.
    t_ = speed > 0 ? t_ + Time::deltaTime() / speed : 1.0f;
    if (t_ >= 1) {
        t_ = 0;
        up_ = !up_;
    }
    transform().SetPosition(up_ ? Vector3::Lerp(a_, b_, t_) : Vector3::Lerp(b_, a_, t_));
}

}  // namespace kora
